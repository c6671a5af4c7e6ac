// Number masks: "###,###", "-###,###,###.##", "###.#". The one place where numbers are rounded
// for display. "#" is a digit position, the first "." the decimal point, anything else a literal;
// the leftmost position is kept for the sign, and a number that does not fit shows as the mask.
#pragma once
#include <string>
#include <string_view>

namespace orv {

// value rounded half away from zero to the mask's decimals and laid into mask; empty for an
// empty mask; the mask itself when the value does not fit.
std::string FMTNUM(double value, std::string_view mask);

// A mask read once, for a column of numbers formatted line after line: the same text as
// FMTNUM with that mask, without reading the mask again for each number.
class NumberMask {
 public:
  explicit NumberMask(std::string_view mask);
  size_t size() const { return mask_.size(); }
  // FMTNUM(value, mask) written over out[0, size()).
  void put(double value, char* out) const;
  std::string operator()(double value) const;

 private:
  std::string mask_;
  size_t point_;  // the first ".", or npos
  int decimals_;  // MASKDEC of the mask
};

// Right-aligned integer digits (blanks and a "-" may stand left of them) and decimal digits laid
// into mask; the mask itself when integer digits or the sign find no place.
std::string FMTMERGE(std::string_view intDigits, std::string_view decDigits, std::string_view mask);

// Number of "#" after the first "." of mask (0 without one).
int MASKDEC(std::string_view mask);

}  // namespace orv
