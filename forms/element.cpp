/*
 * Packs a placed element into one byte string and reads it back. The three texts follow the head
 * with no separators, so only the lengths stored in the head tell where each one starts.
 * elemRecord and parseElem convert the whole element, while the small getters and setters reach
 * one head field by its offset. parseElem takes bad lengths without complaint, so a caller that
 * must know whether a record is whole asks elemFault.
 */
#include "forms/element.h"

#include <algorithm>

#include "base/bytes.h"

namespace orv {
namespace {

constexpr size_t kHead = 20;

// Up to len bytes from pos, fewer when the record ends first; a negative length takes none.
std::string part(std::string_view rec, size_t& pos, int len) {
  if (len <= 0 || pos >= rec.size()) return {};
  size_t n = std::min(static_cast<size_t>(len), rec.size() - pos);
  std::string out(rec.substr(pos, n));
  // pos moves by what was really taken: in a 25-byte record a name length of 8 yields 5 bytes, and
  // format and tag then come out empty.
  pos += n;
  return out;
}

}  // namespace

std::string elemRecord(const Elem& e) {
  std::string rec(kHead, '\0');
  putI16(rec, 0, e.line);
  putI16(rec, 2, e.col);
  putI16(rec, 4, e.name.size());
  putI16(rec, 6, e.printLen);
  putI16(rec, 8, e.printCode);
  putText(rec, 10, 2, e.type);
  putI16(rec, 12, e.format.size());
  putI16(rec, 14, e.fieldNo);
  putI16(rec, 16, e.pages);
  putI16(rec, 18, e.tag.size());
  return rec + e.name + e.format + e.tag;
}

Elem parseElem(std::string_view rec) {
  Elem e;
  e.line = getI16(rec, 0);
  e.col = getI16(rec, 2);
  e.printLen = getI16(rec, 6);
  e.printCode = getI16(rec, 8);
  e.type = getText(rec, 10, 2);
  e.fieldNo = getI16(rec, 14);
  e.pages = getI16(rec, 16);
  size_t pos = kHead;
  // These calls must keep the order in which elemRecord appends the texts, as each starts where
  // the last ended.
  e.name = part(rec, pos, getI16(rec, 4));
  e.format = part(rec, pos, getI16(rec, 12));
  e.tag = part(rec, pos, getI16(rec, 18));
  return e;
}

std::string elemFault(std::string_view rec) {
  if (rec.size() < kHead) return "an element record shorter than its head";
  const int a = getI16(rec, 4), b = getI16(rec, 12), c = getI16(rec, 18);
  // The signs are tested first because a negative length cast to size_t would become huge.
  if (a < 0 || b < 0 || c < 0 ||
      kHead + static_cast<size_t>(a) + static_cast<size_t>(b) + static_cast<size_t>(c) != rec.size())
    return "an element record whose lengths do not match its size";
  return "";
}

std::optional<std::string> totalOf(std::string_view name) {
  constexpr unsigned char kTotalMark = 228;  // "Σ"
  // At least one character must stand between the parentheses. A 6-byte name holding Qty there
  // gives substr(2, 3).
  if (name.size() > 3 && static_cast<unsigned char>(name[0]) == kTotalMark && name[1] == '(' &&
      name.back() == ')')
    return std::string(name.substr(2, name.size() - 3));
  return std::nullopt;
}

int elemLine(std::string_view rec) {
  return getI16(rec, 0);
}
int elemCol(std::string_view rec) {
  return getI16(rec, 2);
}

std::string elemName(std::string_view rec) {
  size_t pos = kHead;
  return part(rec, pos, getI16(rec, 4));
}

void setElemPos(std::string& rec, int line, int col) {
  putI16(rec, 0, line);
  putI16(rec, 2, col);
}

void setElemField(std::string& rec, int n) {
  putI16(rec, 14, n);
}

bool elemCombined(std::string_view rec) {
  return rec.size() > 10 && rec[10] == 'C';
}

bool printsOn(int pages, bool last) {
  switch (pages) {
    case kContinuationPages:
    case kContinuationNext:
      return !last;
    case kLastPage:
      return last;
    default:
      return true;
  }
}

}  // namespace orv
