// Small text helpers shared by the programs and the tools: ASCII letter case (DOS names, keys
// and settings compare without case; CP437 bytes above 127 are kept), numbers as messages show
// them, fields of a separated list, decimal and hex digits.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orv {

std::string upper(std::string_view s);
std::string lower(std::string_view s);
// n as BASIC's STR$ writes it: a blank before a number that is not negative.
std::string str(int n);
// The pieces of s between the separators: "a,,b" gives "a", "", "b"; "" gives one empty piece.
std::vector<std::string_view> split(std::string_view s, char sep);
// "0" to "9", whatever the locale.
inline bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
// text in lines of at most width, broken between words (a word longer than width over
// several); "" gives no line.
std::vector<std::string> wrapWords(std::string_view text, size_t width);
// Two lower-case hex digits per byte.
std::string hex(std::string_view bytes);

}  // namespace orv
