// Number to short decimal text: the first step of every formatted number and the posting
// report's own number output. The same double always gives the same text, on every build.
#pragma once
#include <string>

namespace orv {

// value as " 123.45" / "-.5": a blank or "-" first, no leading zero, at most five decimals
// (cut, not rounded) without trailing zeros; binary representation noise is nudged away first.
std::string D2S(double value);

// The decimal digits of a finite magnitude >= 0, correctly rounded to `significant` digits
// (locale-free, exact): at(p) is the digit that stands for 10^p, '0' outside them.
struct DecimalDigits {
  std::string digits;
  int exp10 = 0;  // power of ten of digits[0]
  char at(int power) const;
};
DecimalDigits decimalDigits(double magnitude, int significant);

}  // namespace orv
