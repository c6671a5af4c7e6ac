#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace orv {

char DecimalDigits::at(int power) const {
  const int i = exp10 - power;
  return i >= 0 && i < static_cast<int>(digits.size()) ? digits[i] : '0';
}

DecimalDigits decimalDigits(double magnitude, int significant) {
  char buf[800];  // 767 significant digits are the most a double can have
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                           significant - 1);
  const std::string_view sci(buf, res.ptr - buf);  // d.ddd...e±XX
  const size_t e = sci.find('e');
  DecimalDigits d;
  d.digits += sci[0];
  if (e > 2) d.digits += sci.substr(2, e - 2);
  std::from_chars(sci.data() + e + 2, sci.data() + sci.size(), d.exp10);
  if (sci[e + 1] == '-') d.exp10 = -d.exp10;
  return d;
}

std::string D2S(double value) {
  if (value == 0) return " 0";
  const bool negative = value < 0;
  if (!std::isfinite(value)) return std::isnan(value) ? " nan" : negative ? "-inf" : " inf";

  // The nudge lifts values such as 2.67499999... back over the digit they stand for.
  const double x = negative ? value - 0.000001 : value + 0.000001;
  const DecimalDigits d = decimalDigits(std::fabs(x), 16);

  std::string s(1, negative ? '-' : ' ');
  for (int power = d.exp10; power >= 0; --power) s += d.at(power);
  std::string decimals;
  for (int power = -1; power >= -5; --power) decimals += d.at(power);
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  if (!decimals.empty()) s += '.' + decimals;
  if (s.size() == 1) s += '0';
  return s;
}

}  // namespace orv
