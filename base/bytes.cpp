/*
 * Reads and writes fixed-place fields in a record held as a string. Numbers go through getRaw and
 * putRaw, which check the bounds, and putI16 adds a range check; text is cut or padded with blanks
 * to its field.
 */
#include "base/bytes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace orv {
namespace {

// memcpy is used because a field may start at any offset, aligned or not.
template <class T>
T getRaw(std::string_view rec, size_t off) {
  T v{};
  if (off + sizeof(T) <= rec.size()) std::memcpy(&v, rec.data() + off, sizeof(T));
  return v;
}

// Never lengthens rec: the caller must have sized it, as mki does with two bytes.
template <class T>
void putRaw(std::string& rec, size_t off, T v) {
  if (off + sizeof(T) <= rec.size()) std::memcpy(rec.data() + off, &v, sizeof(T));
}

}  // namespace

// The byte images are little-endian; so is every host this runs on (x86-64, arm64).
static_assert(std::endian::native == std::endian::little);

int16_t getI16(std::string_view rec, size_t off) {
  return getRaw<int16_t>(rec, off);
}
int32_t getI32(std::string_view rec, size_t off) {
  return getRaw<int32_t>(rec, off);
}
float getF32(std::string_view rec, size_t off) {
  return getRaw<float>(rec, off);
}
double getF64(std::string_view rec, size_t off) {
  return getRaw<double>(rec, off);
}

// Always returns len characters, so fields of equal size compare directly.
std::string getText(std::string_view rec, size_t off, size_t len) {
  std::string out(len, ' ');
  if (off < rec.size()) {
    size_t n = std::min(len, rec.size() - off);
    out.replace(0, n, rec.substr(off, n));
  }
  return out;
}

// -1 and 65535 store the same two bytes, and getI16 reads both as -1.
void putI16(std::string& rec, size_t off, int v) {
  if (v < INT16_MIN || v > UINT16_MAX)
    throw std::out_of_range("value " + std::to_string(v) + " does not fit a 16-bit field");
  putRaw(rec, off, static_cast<uint16_t>(v));
}
void putI32(std::string& rec, size_t off, int32_t v) {
  putRaw(rec, off, v);
}
void putF32(std::string& rec, size_t off, float v) {
  putRaw(rec, off, v);
}
void putF64(std::string& rec, size_t off, double v) {
  putRaw(rec, off, v);
}

void putText(std::string& rec, size_t off, size_t len, std::string_view text) {
  for (size_t i = 0; i < len && off + i < rec.size(); ++i)
    rec[off + i] = i < text.size() ? text[i] : ' ';
}

std::string rtrim(std::string_view text) {
  return std::string(rtrimView(text));
}

std::string_view rtrimView(std::string_view text) {
  // Report lines end in long runs of blanks: eight at a time.
  constexpr uint64_t kBlanks = 0x2020202020202020;
  size_t n = text.size();
  // With 20 trailing blanks two steps take 16, and the loop after it takes the last 4 singly.
  for (uint64_t w; n >= 8; n -= 8) {
    std::memcpy(&w, text.data() + n - 8, 8);
    if (w != kBlanks) break;
  }
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

std::string mki(int v) {
  std::string s(2, '\0');
  putI16(s, 0, v);
  return s;
}

int16_t cvi(std::string_view two) {
  return getI16(two, 0);
}

}  // namespace orv
