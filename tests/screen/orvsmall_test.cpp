/*
 * Checks small helpers that work on a variable passed in or on the shared settings and screen.
 * ALTKEY rewrites a key in place and reports whether it did; the colour tests follow a scheme from
 * PUTCLR into one settings byte and back out through GETCLR or SETCLR. MAXOF, MINOF, ARRINS and
 * ARRDEL also change their argument, so those tests reset it between calls.
 */
#include <array>

#include "fixture.h"
#include "runtime/keys.h"
#include "screen/alt_keys.h"
#include "screen/color_schemes.h"
#include "screen/status_line.h"

namespace orv {
namespace {

using Small = ScreenTest;

TEST(Altkey, EveryRowOfTheTable) {
  const struct {
    int first;
    const char* caps;
  } rows[] = {{16, "QWERTYUIOP"}, {30, "ASDFGHJKL"}, {44, "ZXCVBNM"}, {120, "1234567890"}};
  int n = 0;
  for (const auto& r : rows) {
    for (int i = 0; r.caps[i]; ++i, ++n) {
      Key key = xkey(r.first + i);
      EXPECT_TRUE(ALTKEY(key)) << r.first + i;
      EXPECT_EQ(key, charKey(r.caps[i])) << r.first + i;
    }
  }
  EXPECT_EQ(n, 36);
  // The keyboard's own Alt keys agree with the table.
  for (char c : std::string("qZ5m0")) {
    Key key = altKey(c);
    EXPECT_TRUE(ALTKEY(key));
    EXPECT_EQ(key, charKey(static_cast<char>(std::toupper(c))));
  }
}

TEST(Altkey, OtherKeysUnchanged) {
  // The plain codes lie just outside the table's four runs: 15 and 26 enclose 16 to 25, and 119
  // and 130 enclose 120 to 129.
  for (const Key& k : {xkey(scan::F1), xkey(15), xkey(26), xkey(29), xkey(39), xkey(43), xkey(51),
                       xkey(119), xkey(130), charKey('a'), Key(), Key(std::string("\0\20x", 3))}) {
    Key key = k;
    EXPECT_FALSE(ALTKEY(key)) << describeKey(k);
    EXPECT_EQ(key, k);
  }
}

TEST_F(Small, ColourSchemes) {
  // Scheme n is kept in setting 203 + n, background in the high four bits: 15 on 1 gives 0x1F in
  // setting 205. A negative number reads the pair swapped.
  PUTCLR(2, 15, 1);
  EXPECT_EQ(SYSGET(205), 0x1F);
  EXPECT_EQ(GETCLR(2), (ColorPair{15, 1}));
  EXPECT_EQ(GETCLR(-2), (ColorPair{1, 15}));

  PUTCLR(20, 3 + 16, 14 + 16);  // out-of-range halves are masked
  EXPECT_EQ(SYSGET(223), 0xE3);
  EXPECT_EQ(GETCLR(20), (ColorPair{3, 14}));

  SYSPUT(203, 0x5A);
  EXPECT_EQ(GETCLR(0), (ColorPair{10, 5}));

  // PUTCLR ignores scheme 0, although GETCLR can read it, as well as 21 and negative numbers.
  const SettingsTable before = settings();
  PUTCLR(0, 1, 2);
  PUTCLR(21, 1, 2);
  PUTCLR(-3, 1, 2);
  EXPECT_EQ(settings(), before);

  SYSPUT(224, 0x12);  // would be scheme 21: never read
  EXPECT_EQ(GETCLR(21), (ColorPair{7, 0}));
  EXPECT_EQ(GETCLR(-21), (ColorPair{7, 0}));
}

TEST_F(Small, SetclrMakesThePairCurrent) {
  PUTCLR(6, 14, 4);
  SETCLR(6);
  EXPECT_EQ(screen().attr, attrOf(14, 4));
  SETCLR(-6);
  EXPECT_EQ(screen().attr, attrOf(4, 14));
}

TEST(Misc, MaxofMinof) {
  const struct {
    int a, b, max, min;
  } cases[] = {{3, 5, 5, 3}, {7, 5, 7, 5}, {4, 4, 4, 4}, {-2, -9, -2, -9}};
  for (const auto& c : cases) {
    int a = c.a;
    MAXOF(a, c.b);
    EXPECT_EQ(a, c.max);
    // MAXOF has overwritten a; without this reset the 3, 5 case would give MINOF 5 and 5.
    a = c.a;
    MINOF(a, c.b);
    EXPECT_EQ(a, c.min);
  }
}

TEST(Misc, ArrinsArrdel) {
  Arr2<std::string, 2, 4> a;
  auto fill = [&] {
    for (int i = 1; i <= 4; ++i) a(1, i) = std::string(1, static_cast<char>('a' + i - 1));
    for (int i = 1; i <= 4; ++i) a(2, i) = "other";
  };
  auto col1 = [&] { return a(1, 1) + a(1, 2) + a(1, 3) + a(1, 4); };

  fill();
  ARRINS(column(a, 1), 2, "X");
  EXPECT_EQ(col1(), "aXbc");
  fill();
  ARRINS(column(a, 1), 4, "X");
  EXPECT_EQ(col1(), "abcX");
  fill();
  ARRINS(column(a, 1), 1, "X");
  EXPECT_EQ(col1(), "Xabc");

  fill();
  // Later elements move down and the freed last place takes the given value.
  ARRDEL(column(a, 1), 2, "X");
  EXPECT_EQ(col1(), "acdX");
  fill();
  ARRDEL(column(a, 1), 4, "X");
  EXPECT_EQ(col1(), "abcX");
  fill();
  ARRDEL(column(a, 1), 1, "");
  EXPECT_EQ(col1(), "bcd");
  EXPECT_EQ(a(1, 4), "");

  for (int i = 1; i <= 4; ++i) EXPECT_EQ(a(2, i), "other");
  EXPECT_THROW(ARRINS(column(a, 1), 5, "X"), std::out_of_range);
}

}  // namespace
}  // namespace orv
