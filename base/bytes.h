// Record images: 16/32-bit little-endian integers, IEEE single and double, blank-padded text.
// Offsets count from 0. A field that lies outside the image reads as zero or blank and is not
// written, so a short or damaged record never causes an out-of-bounds access.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

int16_t getI16(std::string_view rec, size_t off);
int32_t getI32(std::string_view rec, size_t off);
float getF32(std::string_view rec, size_t off);
double getF64(std::string_view rec, size_t off);
// len bytes from off, as stored (blanks kept).
std::string getText(std::string_view rec, size_t off, size_t len);

// A 16-bit field takes -32768..65535, a signed or an unsigned value, as its two bytes. A value
// that fits neither is a programming error and throws std::out_of_range; it is never cut.
void putI16(std::string& rec, size_t off, int v);
void putI32(std::string& rec, size_t off, int32_t v);
void putF32(std::string& rec, size_t off, float v);
void putF64(std::string& rec, size_t off, double v);
// text cut or blank-padded to len bytes at off.
void putText(std::string& rec, size_t off, size_t len, std::string_view text);

// A text field of a record layout: where it starts and how many bytes it holds. Numbers are
// named by their offset alone; their type gives the size.
struct RecField {
  size_t at, size;
};
inline std::string getText(std::string_view rec, RecField f) {
  return getText(rec, f.at, f.size);
}
inline void putText(std::string& rec, RecField f, std::string_view text) {
  putText(rec, f.at, f.size, text);
}

// text without trailing blanks (the way stored text fields are compared).
std::string rtrim(std::string_view text);
// The same, without a copy.
std::string_view rtrimView(std::string_view text);

// Two-byte little-endian image of a 16-bit integer (range as putI16), and back (MKI$ and CVI).
std::string mki(int v);
int16_t cvi(std::string_view two);

}  // namespace orv
