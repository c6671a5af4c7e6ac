// Small helpers the screen modules share: rounding as the geometry is computed, and the upper
// case of letters a-z that lists and choice fields compare by.
#pragma once
#include <cmath>
#include <string>

namespace orv {

// The nearest integer, halves to the even one.
inline int roundEven(double x) {
  return static_cast<int>(std::nearbyint(x));
}
// The next lower integer of a / b.
inline int floorDiv(int a, int b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

inline char upperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
inline std::string upperAscii(std::string s) {
  for (char& c : s) c = upperAscii(c);
  return s;
}

}  // namespace orv
