// Number to short decimal text: the first step of every formatted number and the posting
// report's own number output. The same double always gives the same text, on every build.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

// value as " 123.45" / "-.5": a blank or "-" first, no leading zero, at most five decimals
// (cut, not rounded) without trailing zeros; binary representation noise is nudged away first.
std::string D2S(double value);
// The same text written at out, which has kD2SRoom characters of room; its length.
constexpr size_t kD2SRoom = 320;
size_t D2S(double value, char* out);

// The decimal digits of a finite magnitude >= 0, correctly rounded to `significant` digits
// (locale-free, exact): at(p) is the digit that stands for 10^p, '0' outside them.
struct DecimalDigits {
  std::string digits;
  int exp10 = 0;  // power of ten of digits[0]
  char at(int power) const;
};
DecimalDigits decimalDigits(double magnitude, int significant);

// The same digits as one integer n (significant digits, the first for 10^exp10), for the
// magnitudes of everyday amounts; false for zero, very large or very small magnitudes, which
// take decimalDigits.
bool significantDigits(double magnitude, int significant, uint64_t& n, int& exp10);
// Those digits cut to whole units of 10^-places, with next5 saying whether the first digit cut
// is 5 or more; the caller keeps exp10 + places + 1 within 19 digits.
uint64_t unitsOfPlace(uint64_t n, int significant, int exp10, int places, bool& next5);
// magnitude in whole units of 10^-places (at most five), cut or rounded half up, as its digits
// rounded to `significant` (15 or 16) give them, from the double's own product where that
// settles them; false near the edge where those digits could fall the other side, and for
// products of 10^12 and more: unitsOfPlace decides those.
bool quickUnits(double magnitude, int places, int significant, bool halfUp, uint64_t& units);

}  // namespace orv
