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

}  // namespace

int MASKDEC(std::string_view mask) {
  const size_t d = mask.find('.');
  if (d == std::string_view::npos) return 0;
  return static_cast<int>(std::count(mask.begin() + d + 1, mask.end(), '#'));
}

std::string FMTMERGE(std::string_view intDigits, std::string_view decDigits,
                     std::string_view mask) {
  if (mask.empty()) return {};
  const size_t d = mask.find('.');
  const std::string_view mi = mask.substr(0, d);
  // The integer positions, then the point and the decimal positions: the mask's length.
  std::string out(mask.size(), ' ');
  if (d != std::string_view::npos) {
    out[d] = '.';
    size_t k = 0;
    for (size_t t = d + 1; t < mask.size(); ++t) {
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
  if (kk > 0 && intDigits[kk - 1] != ' ') return std::string(mask);
  return out;
}

std::string FMTNUM(double value, std::string_view mask) {
  if (mask.empty()) return {};
  const int nd = MASKDEC(mask);
  if (!std::isfinite(value)) return std::string(mask);

  // Half away from zero at the places shown (at most five), on the decimal value.
  const int places = std::min(nd, 5);
  const double magnitude = std::fabs(value);
  // A double has at most 309 integer digits: with the spare first digit and five places, the
  // digits fit here whatever the value.
  char digits[320];
  size_t n = 0;
  digits[n++] = '0';
  uint64_t v = 0;
  int e = 0;
  if (magnitude == 0 || (significantDigits(magnitude, 15, v, e) && e < 15 && e + places < 18)) {
    // Everyday amounts in whole units of the last place, the same digits as below.
    bool next5 = false;
    uint64_t units = magnitude == 0 ? 0 : unitsOfPlace(v, 15, e, places, next5);
    units += next5;
    char t[24];
    size_t k = 0;
    for (; units > 0 || k <= static_cast<size_t>(places); units /= 10)
      t[k++] = static_cast<char>('0' + units % 10);
    while (k > 0) digits[n++] = t[--k];
  } else {
    const DecimalDigits d = noiseFreeDigits(magnitude);
    for (int power = std::max(d.exp10, 0); power >= -places; --power) digits[n++] = d.at(power);
    if (d.at(-places - 1) >= '5') incrementDigits(digits, n);
  }
  char f[5] = {'0', '0', '0', '0', '0'};
  std::copy(digits + n - places, digits + n, f);
  std::string_view whole(digits, n - places);
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));

  // The sign and the integer digits; blanks to their left would change nothing of the merge.
  char i[340];
  size_t len = 0;
  i[len++] = value < 0 ? '-' : ' ';
  std::copy(whole.begin(), whole.end(), i + len);
  len += whole.size();
  // Without decimal places an empty integer part shows 0 (and -0 for a negative value).
  if (nd == 0 && whole.empty()) i[len++] = '0';
  std::string result = FMTMERGE(std::string_view(i, len), std::string_view(f, 5), mask);
  if (result[0] != ' ' && result[0] != '-') return std::string(mask);
  if (value < 0 && result.find('-') == std::string::npos) return std::string(mask);
  return result;
}

}  // namespace orv
