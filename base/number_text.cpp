#include "base/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orv {

char DecimalDigits::at(int power) const {
  const int i = exp10 - power;
  return i >= 0 && i < static_cast<int>(digits.size()) ? digits[i] : '0';
}

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int kWidePowers = 23;  // 10^22 times a 53-bit significand still fits
constexpr Wide wide10(int p) {
  Wide r = 1;
  while (p-- > 0) r *= 10;
  return r;
}
constexpr auto kPow10 = [] {
  struct {
    Wide at[kWidePowers];
  } t{};
  for (int p = 0; p < kWidePowers; ++p) t.at[p] = wide10(p);
  return t;
}();

}  // namespace

bool significantDigits(double magnitude, int significant, uint64_t& n, int& exp10) {
  if (significant < 1 || significant > 17 || !(magnitude > 0) || !std::isfinite(magnitude))
    return false;
  uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7ff);
  if (biased == 0) return false;  // below the normal range
  const Wide m = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
  const int shift = 1075 - biased;  // magnitude = m / 2^shift
  if (shift <= 0 || shift > 120) return false;
  // 78913 / 2^18 is just below log10(2): the first guess of the power of ten, at most one off.
  int e = ((52 - shift) * 78913) >> 18;
  for (int tries = 0; tries < 3; ++tries) {
    const int k = significant - 1 - e;
    if (k < 0 || k >= kWidePowers) return false;
    const Wide scaled = m * kPow10.at[k];
    Wide w = scaled >> shift;
    if (w >= kPow10.at[significant]) {
      ++e;
      continue;
    }
    if (w < kPow10.at[significant - 1]) {
      --e;
      continue;
    }
    // Half to even, as the exact conversion of the C library rounds.
    const Wide rest = scaled - (w << shift), half = Wide(1) << (shift - 1);
    if (rest > half || (rest == half && (w & 1) != 0)) ++w;
    if (w == kPow10.at[significant]) w /= 10, ++e;
    n = static_cast<uint64_t>(w);
    exp10 = e;
    return true;
  }
  return false;
}

uint64_t unitsOfPlace(uint64_t n, int significant, int exp10, int places, bool& next5) {
  // The digits of n below the last place kept.
  const int below = significant - 1 - exp10 - places;
  next5 = false;
  if (below <= 0) return n * static_cast<uint64_t>(kPow10.at[-below]);
  if (below > significant) return 0;
  const uint64_t unit = static_cast<uint64_t>(kPow10.at[below]), units = n / unit;
  next5 = n - units * unit >= unit / 2;
  return units;
}

bool quickUnits(double magnitude, int places, int significant, bool halfUp, uint64_t& units) {
  static constexpr double kUp[6] = {1, 1e1, 1e2, 1e3, 1e4, 1e5};
  static constexpr double kDown[17] = {1,    1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7, 1e-8,
                                       1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16};
  if (places < 0 || places > 5 || significant < 15 || significant > 16 || !(magnitude >= 0))
    return false;
  const double y = magnitude * kUp[places];
  if (!(y < 1e12)) return false;
  // The digits differ from the magnitude by half a unit of their last place, the product by
  // half a unit of its own: together less than y x 10^(1 - significant).
  const double whole = std::floor(y), frac = y - whole, near = y * kDown[significant - 1];
  if (halfUp ? std::fabs(frac - 0.5) <= near : frac <= near || 1 - frac <= near) return false;
  units = static_cast<uint64_t>(whole) + (halfUp && frac > 0.5);
  return true;
}

DecimalDigits decimalDigits(double magnitude, int significant) {
  DecimalDigits d;
  if (uint64_t v = 0; significantDigits(magnitude, significant, v, d.exp10)) {
    d.digits.assign(static_cast<size_t>(significant), '0');
    for (size_t i = d.digits.size(); i-- > 0; v /= 10)
      d.digits[i] = static_cast<char>('0' + v % 10);
    return d;
  }
  char buf[800];  // 767 significant digits are the most a double can have
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                           significant - 1);
  const std::string_view sci(buf, res.ptr - buf);  // d.ddd...e±XX
  const size_t e = sci.find('e');
  d.digits += sci[0];
  if (e > 2) d.digits += sci.substr(2, e - 2);
  std::from_chars(sci.data() + e + 2, sci.data() + sci.size(), d.exp10);
  if (sci[e + 1] == '-') d.exp10 = -d.exp10;
  return d;
}

size_t D2S(double value, char* s) {
  auto put = [s](std::string_view t) {
    return static_cast<size_t>(std::copy(t.begin(), t.end(), s) - s);
  };
  if (value == 0) return put(" 0");
  const bool negative = value < 0;
  if (!std::isfinite(value)) return put(std::isnan(value) ? " nan" : negative ? "-inf" : " inf");

  // The nudge lifts values such as 2.67499999... back over the digit they stand for.
  const double x = negative ? value - 0.000001 : value + 0.000001;
  const double magnitude = std::fabs(x);

  // The sign, the integer digits (at most 309), the point and five decimals.
  size_t n = 0;
  s[n++] = negative ? '-' : ' ';
  size_t point = 0;
  uint64_t v = 0, units = 0;
  int e = 0;
  bool next5 = false;
  if (quickUnits(magnitude, 5, 16, false, units) ||
      (significantDigits(magnitude, 16, v, e) && e + 6 <= 19 &&
       (units = unitsOfPlace(v, 16, e, 5, next5), true))) {  // cut, not rounded
    char t[24];
    size_t k = 0;
    for (uint64_t w = units / 100000; w > 0; w /= 10) t[k++] = static_cast<char>('0' + w % 10);
    while (k > 0) s[n++] = t[--k];
    point = n;
    s[n++] = '.';
    uint64_t f = units % 100000;
    for (size_t k5 = 5; k5-- > 0; f /= 10) s[n + k5] = static_cast<char>('0' + f % 10);
    n += 5;
  } else {
    const DecimalDigits d = decimalDigits(magnitude, 16);
    for (int power = d.exp10; power >= 0; --power) s[n++] = d.at(power);
    point = n;
    s[n++] = '.';
    for (int power = -1; power >= -5; --power) s[n++] = d.at(power);
  }
  while (s[n - 1] == '0') --n;
  if (n == point + 1) --n;  // no decimals, no point
  if (n == 1) s[n++] = '0';
  return n;
}

std::string D2S(double value) {
  char s[kD2SRoom];
  return std::string(s, D2S(value, s));
}

}  // namespace orv
