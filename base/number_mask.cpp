#include "base/number_mask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/number_text.h"

namespace orv {
namespace {

// Fifteen significant digits drop the binary noise (2.675 is held as 2.67499999...); larger
// magnitudes keep every integer digit.
DecimalDigits noiseFreeDigits(double magnitude) {
  DecimalDigits d = decimalDigits(magnitude, 15);
  if (d.exp10 >= 15) d = decimalDigits(magnitude, d.exp10 + 1);
  return d;
}

// Adds one unit of the last place to n digits; the first digit is a spare '0' for the carry.
void incrementDigits(char* digits, size_t n) {
  for (size_t i = n; i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
}

// FMTMERGE over out[0, mask.size()), the mask's first "." at point; false when integer digits
// or the sign find no place.
bool mergeInto(std::string_view intDigits, std::string_view decDigits, std::string_view mask,
               size_t point, char* out) {
  std::fill(out, out + mask.size(), ' ');
  const std::string_view mi = mask.substr(0, point);
  if (point != std::string_view::npos) {
    out[point] = '.';
    size_t k = 0;
    for (size_t t = point + 1; t < mask.size(); ++t) {
      if (mask[t] != '#') {
        out[t] = mask[t];
      } else if (k < decDigits.size()) {
        out[t] = decDigits[k++];
      }
    }
  }

  // Integer part from the right; kk counts the characters of intDigits not yet placed.
  size_t kk = intDigits.size();
  for (size_t t = mi.size(); t-- > 0 && kk > 0;) {
    const char c = intDigits[kk - 1];
    if (mi[t] == '#') {
      out[t] = c;
      --kk;
    } else if (c == '-') {
      out[t] = '-';
      --kk;
    } else if (c != ' ') {
      out[t] = mi[t];  // a separator, written while digits remain to its left
    }
  }
  return kk == 0 || intDigits[kk - 1] == ' ';
}

// FMTNUM over out[0, mask.size()), the mask's first "." at point and its decimals counted.
void putMasked(double value, std::string_view mask, size_t point, int decimals, char* out) {
  if (mask.empty()) return;
  if (!std::isfinite(value)) {
    std::copy(mask.begin(), mask.end(), out);
    return;
  }

  // Half away from zero at the places shown (at most five), on the decimal value: the
  // decimals in f, the integer digits without leading zeros right-aligned in i, the sign
  // before them. A double has at most 309 integer digits.
  const int places = std::min(decimals, 5);
  const double magnitude = std::fabs(value);
  char f[5] = {'0', '0', '0', '0', '0'};
  char i[340];
  char* const end = i + sizeof i;
  char* p = end;
  uint64_t v = 0, units = 0;
  int e = 0;
  bool next5 = false;
  if (quickUnits(magnitude, places, 15, true, units) || magnitude == 0 ||
      (significantDigits(magnitude, 15, v, e) && e < 15 && e + places < 18 &&
       (units = unitsOfPlace(v, 15, e, places, next5), units += next5, true))) {
    // Everyday amounts in whole units of the last place, the same digits as below.
    for (int k = places; k-- > 0; units /= 10) f[k] = static_cast<char>('0' + units % 10);
    for (; units > 0; units /= 10) *--p = static_cast<char>('0' + units % 10);
  } else {
    // The digits from the largest power down to the last place, after a spare '0' for the carry.
    char digits[320];
    size_t n = 0;
    digits[n++] = '0';
    const DecimalDigits d = noiseFreeDigits(magnitude);
    for (int power = std::max(d.exp10, 0); power >= -places; --power) digits[n++] = d.at(power);
    if (d.at(-places - 1) >= '5') incrementDigits(digits, n);
    std::copy(digits + n - places, digits + n, f);
    std::string_view whole(digits, n - places);
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    p = std::copy_backward(whole.begin(), whole.end(), end);
  }
  // Without decimal places an empty integer part shows 0 (and -0 for a negative value).
  if (decimals == 0 && p == end) *--p = '0';
  *--p = value < 0 ? '-' : ' ';

  const bool fits = mergeInto(std::string_view(p, static_cast<size_t>(end - p)),
                              std::string_view(f, 5), mask, point, out);
  // The leftmost position is the sign's; a negative value must show its sign.
  if (!fits || (out[0] != ' ' && out[0] != '-') ||
      (value < 0 && std::find(out, out + mask.size(), '-') == out + mask.size()))
    std::copy(mask.begin(), mask.end(), out);
}

}  // namespace

int MASKDEC(std::string_view mask) {
  const size_t d = mask.find('.');
  if (d == std::string_view::npos) return 0;
  return static_cast<int>(std::count(mask.begin() + d + 1, mask.end(), '#'));
}

std::string FMTMERGE(std::string_view intDigits, std::string_view decDigits,
                     std::string_view mask) {
  if (mask.empty()) return {};
  std::string out(mask.size(), ' ');
  if (!mergeInto(intDigits, decDigits, mask, mask.find('.'), out.data())) return std::string(mask);
  return out;
}

NumberMask::NumberMask(std::string_view mask)
    : mask_(mask), point_(mask.find('.')), decimals_(MASKDEC(mask)) {}

void NumberMask::put(double value, char* out) const {
  putMasked(value, mask_, point_, decimals_, out);
}

std::string NumberMask::operator()(double value) const {
  std::string out(mask_.size(), ' ');
  put(value, out.data());
  return out;
}

std::string FMTNUM(double value, std::string_view mask) {
  std::string out(mask.size(), ' ');
  putMasked(value, mask, mask.find('.'), MASKDEC(mask), out.data());
  return out;
}

}  // namespace orv
