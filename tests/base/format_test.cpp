// Number to text and number masks: tables of cases, printed with their input on failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/number_mask.h"
#include "base/number_text.h"

namespace orv {
namespace {

// "·" in the expected texts stands for a blank, as in the tables the cases come from.
std::string blanks(std::string s) {
  for (size_t p; (p = s.find("·")) != std::string::npos;)
    s.replace(p, std::string("·").size(), " ");
  return s;
}

TEST(D2S, Table) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "·0"},
      {-0.0, "·0"},
      {0.5, "·.5"},
      {-0.5, "-.5"},
      {1, "·1"},
      {66.5, "·66.5"},
      {1234.5678912, "·1234.56789"},
      {1.0 / 3, "·.33333"},
      {0.00001234, "·.00001"},
      {-0.0000001, "-0"},
      {0.000001, "·0"},
      {2.675, "·2.675"},  // held as 2.67499999...
      {-1234.5, "-1234.5"},
      {0.0000099, "·.00001"},  // the nudge carries it over the fifth place
      {100, "·100"},
      {1e15, "·1000000000000000"},
      {1e20, "·100000000000000000000"},
      {123456789.987654, "·123456789.98765"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(D2S(c.value), blanks(c.text)) << "value " << c.value;
  }
}

TEST(D2S, NonFiniteValuesHaveNoDigits) {
  EXPECT_EQ(D2S(INFINITY), " inf");
  EXPECT_EQ(D2S(-INFINITY), "-inf");
  EXPECT_EQ(D2S(NAN), " nan");
}

struct FmtCase {
  const char* mask;
  double value;
  const char* result;
};

void expectFormats(const FmtCase* begin, const FmtCase* end) {
  for (const FmtCase* c = begin; c != end; ++c) {
    EXPECT_EQ(FMTNUM(c->value, c->mask), blanks(c->result))
        << "mask \"" << c->mask << "\" value " << c->value;
  }
}

TEST(FMTNUM, WorkedExamples) {
  const FmtCase cases[] = {
      {"###,###", 1234, "··1,234"},
      {"###,###", -123, "···-123"},
      {"###,###", 99999, "·99,999"},
      {"###,###", -99999, "-99,999"},
      {"###,###", 123456, "###,###"},
      {"-###,###,###.##", 1234.5, "·······1,234.50"},
      {"-###,###,###.##", -1234.567, "······-1,234.57"},
      {"-###,###,###.##", 0, "············.00"},
      {"-###,###,###.##", -0.001, "···········-.00"},
      {"-##,###", -1234, "·-1,234"},
      {"-##,###", 123456, "-##,###"},
      {"###.#", 11, "·11.0"},
      {"###.#", 0.25, "···.3"},
      {"###", 0, "··0"},
      {"###", 2.5, "··3"},
      {"###", 99, "·99"},
      {"###", 100, "###"},
      {"###", -0.3, "·-0"},
      {"-###,###,###.##", 2.675, "···········2.68"},
  };
  expectFormats(std::begin(cases), std::end(cases));
}

TEST(FMTNUM, RoundsHalfAwayFromZeroAtEveryPlace) {
  const FmtCase cases[] = {
      {"###", 12.5, "·13"},
      {"###", -12.5, "-13"},
      {"###", 12.49, "·12"},
      {"###.#", 1.25, "··1.3"},
      {"###.#", -1.25, "·-1.3"},
      {"###.#", 1.249, "··1.2"},
      {"###.##", 1.005, "··1.01"},  // held as 1.00499999...
      {"###.##", 1.0049, "··1.00"},
      {"###.###", 1.0005, "··1.001"},
      {"###.###", -1.0005, "·-1.001"},
      {"###.###", 1.0004999, "··1.000"},
      {"###.####", 1.00005, "··1.0001"},
      {"###.####", 1.0000499, "··1.0000"},
      {"###.#####", 1.000005, "··1.00001"},
      {"###.#####", 1.000004, "··1.00000"},
      {"###.#####", 0.123454, "···.12345"},
      {"###.#####", 0.123455, "···.12346"},
      {"###.##", 9.995, "·10.00"},  // the carry runs into the integer part
      {"##.##", 9.995, "##.##"},    // ... and out of the mask
      {"###", 99.5, "###"},
  };
  expectFormats(std::begin(cases), std::end(cases));
}

TEST(FMTNUM, MasksAndSigns) {
  const FmtCase cases[] = {
      {"", 12, ""},
      {"###", -0.0, "··0"},  // negative zero is zero
      {"###.", 12, "·12."},  // a point with nothing after it
      {"###.", 0.4, "··0."},
      {"#,###", 12, "···12"},  // a separator with no digit left of it stays blank
      {"-###,###", -1234, "··-1,234"},
      {"###,###", -1234, "·-1,234"},
      {"##", -5, "-5"},
      {"##", -10, "##"},            // the sign finds no place
      {"#", 0, "#"},                // a single position has no room for a digit
      {"###.##%", 1.5, "··1.50%"},  // decimal literals are always copied
      {"##.#.#", 1.26, "·1.2.6"},   // a later point is a literal between the decimals
      {"$###.##", 1.5, "···1.50"},  // a literal with no digit to its left stays blank
      {"$###.##", 123.5, "·123.50"},
      {"$###.##", 1234.5, "$###.##"},
      {".##", 0.5, ".##"},
  };
  expectFormats(std::begin(cases), std::end(cases));
}

TEST(FMTNUM, SixDecimalsShowFiveRounded) {
  const FmtCase cases[] = {
      {"###.######", 1.2345678, "··1.23457·"},
      {"###.######", 1.5, "··1.50000·"},
      {"###.######", -0.000004, "··-.00000·"},
  };
  expectFormats(std::begin(cases), std::end(cases));
}

TEST(FMTNUM, VeryLargeValuesDoNotFit) {
  const FmtCase cases[] = {
      {"-###,###,###,###,###.##", 12345678901234.5, "··12,345,678,901,234.50"},
      {"-###,###,###,###,###.##", 1e17, "-###,###,###,###,###.##"},
      {"#########################", 1e22, "··10000000000000000000000"},
      {"#########################", 1e30, "#########################"},
      {"-###,###,###.##", -1e300, "-###,###,###.##"},
      {"###", INFINITY, "###"},
      {"###", NAN, "###"},
  };
  expectFormats(std::begin(cases), std::end(cases));
}

TEST(FMTMERGE, LaysDigitStringsIntoTheMask) {
  struct Case {
    const char* i;
    const char* f;
    const char* mask;
    const char* result;
  } cases[] = {
      {"··66", "", "###", "·66"},
      {"·-7", "", "###", "·-7"},
      {"·-12345", "50", "-###,###.##", "·-12,345.50"},
      {"1234", "", "###", "###"},  // digits left over
      {"-123", "", "###", "###"},  // the sign left over
      {"··12", "5", "###.##", "·12.5·"},
      {"", "", "###", "···"},
      {"12", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FMTMERGE(blanks(c.i), c.f, c.mask), blanks(c.result))
        << "I \"" << c.i << "\" F \"" << c.f << "\" mask \"" << c.mask << "\"";
  }
}

// The digits as the C library prints the exact binary value, rounded half to even.
DecimalDigits printedDigits(double magnitude, int significant) {
  char buf[800];
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, magnitude);
  const std::string sci = buf;
  const size_t e = sci.find('e');
  DecimalDigits d;
  d.digits = sci.substr(0, 1) + (e > 2 ? sci.substr(2, e - 2) : "");
  d.exp10 = std::stoi(sci.substr(e + 1));
  return d;
}

TEST(DecimalDigits, AsThePrintedExactValue) {
  std::vector<double> values = {
      1234567890123.125,    // a tie at the fifteenth digit: to even, down
      1234567890123.375,    // a tie at the fifteenth digit: to even, up
      0, 0.5, 1, 10, 2.675, 4.35, 1.0 / 3, 0.1, 0.00001, 0.000009999999999999999,
      9.9999999999999995, 99999999999999.99, 999999999999999.9, 1e15, 1e15 - 1, 4503599627370495.5,
      1e-300, 1e300, 5e-324, 1.7976931348623157e308, 123456.789, 2.25, 987654321.25};
  std::mt19937_64 rng(20270103);
  for (int n = 0; n < 200000; ++n) {
    // Any significand, at magnitudes from well below to well above those the wide arithmetic takes.
    const double m = std::ldexp(static_cast<double>(rng() >> 11), -53) + 0.5;
    values.push_back(std::ldexp(m, std::uniform_int_distribution<int>(-60, 80)(rng)));
    // Decimal values as entered: cents and units with four places.
    values.push_back(static_cast<double>(rng() % 100000000000) / (n % 2 ? 100 : 10000));
  }
  for (double v : values)
    for (int significant : {15, 16}) {
      const DecimalDigits got = decimalDigits(v, significant), want = printedDigits(v, significant);
      ASSERT_EQ(got.digits, want.digits) << std::hexfloat << v << " at " << significant;
      ASSERT_EQ(got.exp10, want.exp10) << std::hexfloat << v << " at " << significant;
    }
}

// FMTNUM's rule worked on the printed digits: fifteen significant digits (every integer digit of
// larger values), half away from zero at the places shown, merged into the mask.
std::string maskedFromPrinted(double v, const std::string& mask) {
  const int places = std::min(MASKDEC(mask), 5);
  DecimalDigits d = printedDigits(std::fabs(v), 15);
  if (d.exp10 >= 15) d = printedDigits(std::fabs(v), d.exp10 + 1);
  std::string digits = "0";
  for (int p = std::max(d.exp10, 0); p >= -places; --p) digits += d.at(p);
  for (size_t i = digits.size(); d.at(-places - 1) >= '5' && i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      break;
    }
    digits[i] = '0';
  }
  std::string whole = digits.substr(0, digits.size() - places);
  std::string f = digits.substr(digits.size() - places) + "00000";
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  std::string i = (v < 0 ? "-" : " ") + whole + (MASKDEC(mask) == 0 && whole.empty() ? "0" : "");
  const std::string r = FMTMERGE(i, f.substr(0, 5), mask);
  if ((r[0] != ' ' && r[0] != '-') || (v < 0 && r.find('-') == std::string::npos)) return mask;
  return r;
}

// D2S worked on the printed digits of the nudged value: cut at five decimals, zeros dropped.
std::string d2sFromPrinted(double v) {
  if (v == 0) return " 0";
  const DecimalDigits d = printedDigits(std::fabs(v < 0 ? v - 0.000001 : v + 0.000001), 16);
  std::string s = v < 0 ? "-" : " ", decimals;
  for (int p = d.exp10; p >= 0; --p) s += d.at(p);
  for (int p = -1; p >= -5; --p) decimals += d.at(p);
  decimals.erase(decimals.find_last_not_of('0') + 1);
  if (!decimals.empty()) s += "." + decimals;
  return s.size() == 1 ? s + "0" : s;
}

TEST(FMTNUM, AsTheRuleOnThePrintedDigits) {
  std::mt19937_64 rng(20270104);
  std::vector<double> values = {0, -0.0, 0.005, -0.005, 2.675, 0.125, 99999999999.995, 1e13, 1e16,
                                -1e20, 123456789012345.6, 0.000004, 5e-7, 1.0 / 3};
  for (int n = 0; n < 100000; ++n) {
    const double cents = static_cast<double>(static_cast<int64_t>(rng() % 20000000001) - 10000000000);
    values.push_back(cents / (n % 3 == 0 ? 100 : n % 3 == 1 ? 10000 : 1000));
    const double m = std::ldexp(static_cast<double>(rng() >> 11), -53) + 0.5;
    values.push_back((rng() & 1 ? -1 : 1) * std::ldexp(m, std::uniform_int_distribution<int>(-30, 60)(rng)));
    // A few units of the last bit either side of a half of the last place shown, and of where
    // D2S's nudge lands on a whole fifth decimal: where the digits and the product can part.
    const double units = static_cast<double>(rng() % 10000000000);
    for (double edge : {(units + 0.5) / 100, (units + 0.5) / 10000, units / 100000 - 0.000001}) {
      double v = edge;
      for (int k = 0; k < 3; ++k) v = std::nextafter(v, 0.0);
      for (int k = 0; k < 7; ++k, v = std::nextafter(v, INFINITY)) values.push_back(v);
    }
  }
  for (const std::string mask : {"-###,###,###.##", "-####,###.####", "###,###", "-#.#####", "-#############.######"})
    for (double v : values) ASSERT_EQ(FMTNUM(v, mask), maskedFromPrinted(v, mask)) << std::hexfloat << v << " " << mask;
  for (double v : values) ASSERT_EQ(D2S(v), d2sFromPrinted(v)) << std::hexfloat << v;
}

TEST(MASKDEC, CountsDigitPositionsAfterTheFirstPoint) {
  EXPECT_EQ(MASKDEC("###"), 0);
  EXPECT_EQ(MASKDEC("###."), 0);
  EXPECT_EQ(MASKDEC("-###,###,###.##"), 2);
  EXPECT_EQ(MASKDEC("#.#x#.#"), 3);
  EXPECT_EQ(MASKDEC(""), 0);
}

// For any value and mask the result is the mask itself, or has the mask's length with digits
// only where the mask has "#", the point where the mask has it, and a sign for a negative value.
testing::AssertionResult shapeFollowsMask(const std::string& mask, double value) {
  const std::string r = FMTNUM(value, mask);
  auto fail = [&] {
    return testing::AssertionFailure()
           << "mask \"" << mask << "\" value " << value << " -> \"" << r << "\"";
  };
  if (r == mask) return testing::AssertionSuccess();
  if (r.size() != mask.size() || (r[0] != ' ' && r[0] != '-')) return fail();
  for (size_t t = 0; t < r.size(); ++t) {
    const bool digit = std::isdigit(static_cast<unsigned char>(r[t]));
    if (digit && mask[t] != '#') return fail();
    if (!digit && r[t] != ' ' && r[t] != '-' && r[t] != mask[t]) return fail();
  }
  const size_t point = mask.find('.');
  if (point != std::string::npos && r[point] != '.') return fail();
  if (value < 0 && r.find('-') == std::string::npos) return fail();
  return testing::AssertionSuccess();
}

TEST(FMTNUM, PropertyShapeFollowsTheMask) {
  std::mt19937 rng(20240611);
  const std::string alphabet = "####,,.-$%";
  for (int n = 0; n < 20000; ++n) {
    std::string mask;
    const int len = std::uniform_int_distribution<int>(1, 14)(rng);
    for (int j = 0; j < len; ++j) {
      mask += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
    }
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-7, 12)(rng));
    const double value = (rng() & 1 ? -1 : 1) * magnitude;
    ASSERT_TRUE(shapeFollowsMask(mask, value));
  }
}

}  // namespace
}  // namespace orv
