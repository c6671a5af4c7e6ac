#include "base/number_mask.h"

#include <algorithm>
#include <cmath>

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

// Adds one unit of the last place to a digit string; a carry out of the first digit prepends 1.
void incrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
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
  const std::string_view md = d == std::string_view::npos ? std::string_view{} : mask.substr(d + 1);

  std::string dout(md.size(), ' ');
  size_t k = 0;
  for (size_t t = 0; t < md.size(); ++t) {
    if (md[t] != '#') {
      dout[t] = md[t];
    } else if (k < decDigits.size()) {
      dout[t] = decDigits[k++];
    }
  }

  // Integer part from the right; kk counts the characters of intDigits not yet placed.
  std::string iout(mi.size(), ' ');
  size_t kk = intDigits.size();
  for (size_t t = mi.size(); t-- > 0 && kk > 0;) {
    const char c = intDigits[kk - 1];
    if (mi[t] == '#') {
      iout[t] = c;
      --kk;
    } else if (c == '-') {
      iout[t] = '-';
      --kk;
    } else if (c != ' ') {
      iout[t] = mi[t];  // a separator, written while digits remain to its left
    }
  }
  if (kk > 0 && intDigits[kk - 1] != ' ') return std::string(mask);
  return d == std::string_view::npos ? iout : iout + '.' + dout;
}

std::string FMTNUM(double value, std::string_view mask) {
  if (mask.empty()) return {};
  const int nd = MASKDEC(mask);
  if (!std::isfinite(value)) return std::string(mask);

  // Half away from zero at the places shown (at most five), on the decimal value.
  const int places = std::min(nd, 5);
  const DecimalDigits d = noiseFreeDigits(std::fabs(value));
  std::string digits;
  for (int power = std::max(d.exp10, 0); power >= -places; --power) digits += d.at(power);
  if (d.at(-places - 1) >= '5') incrementDigits(digits);
  std::string f = digits.substr(digits.size() - places);
  f.resize(5, '0');
  std::string i = digits.substr(0, digits.size() - places);
  i.erase(0, std::min(i.find_first_not_of('0'), i.size()));
  i.insert(i.begin(), value < 0 ? '-' : ' ');

  // At least twenty positions; a longer integer part stays whole so that it cannot fit.
  if (i.size() < 20) i.insert(0, 20 - i.size(), ' ');
  // Without decimal places an empty integer part shows 0 (and -0 for a negative value).
  if (nd == 0) {
    if (i.back() == '-') {
      i.replace(i.size() - 2, 2, "-0");
    } else if (i.back() == ' ') {
      i.back() = '0';
    }
  }

  std::string result = FMTMERGE(i, f, mask);
  if (result[0] != ' ' && result[0] != '-') return std::string(mask);
  if (value < 0 && result.find('-') == std::string::npos) return std::string(mask);
  return result;
}

}  // namespace orv
