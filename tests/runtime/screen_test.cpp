/*
 * Checks the 80 by 25 character buffer and the scripted display. The buffer tests write through
 * the colour, cursor and print calls and read back cells or the whole image; the last test takes
 * keys from a HeadlessDisplay until none are left.
 */
#include "runtime/screen.h"
#include "base/pad.h"

#include <gtest/gtest.h>

#include "runtime/headless.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"

namespace orv {

TEST(Screen, PrintAtClipsAndUsesCurrentPair) {
  COLORS(14, 1);
  PRINTAT(25, 78, "abcd");
  EXPECT_EQ(cellAt(25, 78).ch, 'a');
  EXPECT_EQ(cellAt(25, 80).ch, 'c');
  EXPECT_EQ(cellAt(25, 80).attr, 0x1E);
  // Adding 16 to the foreground sets bit 7 of the attribute: 7 + 16 on 0 is 0x87.
  COLORS(7 + 16, 0);
  EXPECT_EQ(screen().attr, 0x87);
}

TEST(Screen, PaintKeepsCharacters) {
  COLORS(7, 0);
  PRINTAT(3, 1, "xyz");
  COLORS(0, 7);
  CURSOR(3, 2);
  PAINT(5);
  EXPECT_EQ(cellAt(3, 1).attr, 0x07);
  EXPECT_EQ(cellAt(3, 2).ch, 'y');
  EXPECT_EQ(cellAt(3, 2).attr, 0x70);
  EXPECT_EQ(cellAt(3, 6).attr, 0x70);
  EXPECT_EQ(cellAt(3, 7).attr, 0x07);
}

TEST(Screen, SaveRestoreIsExact) {
  COLORS(10, 2);
  PRINTAT(1, 1, "hello");
  std::string img = SCRSAVE();
  ASSERT_EQ(img.size(), 4000u);
  COLORS(7, 0);
  PRINTAT(1, 1, "world");
  SCRREST(img);
  EXPECT_EQ(SCRSAVE(), img);
}

TEST(Screen, CenterAndPadr) {
  EXPECT_EQ(CENTER("ab", 6), "  ab  ");
  // Of three spare blanks one goes left and two go right.
  EXPECT_EQ(CENTER("abc", 6), " abc  ");
  EXPECT_EQ(CENTER("abcdefgh", 4), "abcd");
  EXPECT_EQ(PADR("ab", 4), "ab  ");
  EXPECT_EQ(PADR("abcdef", 4), "abcd");
}

TEST(Headless, ScriptKeysFedKeysAndExhaustion) {
  setDisplay(HeadlessDisplay::fromScript("a{F1}\n{Enter}"));
  // The count of 1 feeds only x, and a fed key comes before the script's own.
  PUTKEYS("xy", 1);
  EXPECT_EQ(GETKEY(), charKey('x'));
  EXPECT_EQ(GETKEY(), charKey('a'));
  EXPECT_EQ(GETKEY(), xkey(59));
  // KEYPENDING takes the key it reports, so the next call finds none. The line break in the script
  // is no key.
  EXPECT_EQ(KEYPENDING(), charKey('\r'));
  EXPECT_EQ(KEYPENDING(), std::nullopt);
  EXPECT_THROW(GETKEY(), KeysExhausted);
  BEEP();
  EXPECT_EQ(headless()->beeps(), 1);
  EXPECT_EQ(headless()->dumps(), 1);
}

}  // namespace orv
