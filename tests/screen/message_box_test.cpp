/*
 * Checks ERRMSG through a recording display: where the window lies for a given text, what it
 * shows, and that closing it leaves the screen and settings entry 502 as they were. A tilde ends
 * each line of the message, and text after the last one is not shown. The window stays until Esc,
 * so a script for a message that opens one must end with that key. The recorder has to be
 * installed before the call, and its snapshots are the only view of the window, which is gone when
 * ERRMSG returns.
 */
#include "screen/message_box.h"

#include <random>

#include "fixture.h"
#include "runtime/help.h"
#include "runtime/keys.h"

namespace orv {
namespace {

using Errmsg = ScreenTest;

// Characters and attributes of every kind, so that a restore must be exact.
void noisyScreen() {
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (Cell& c : screen().cells) {
    c.ch = static_cast<unsigned char>(rng() % 256);
    c.attr = static_cast<unsigned char>(rng() % 256);
  }
}

TEST_F(Errmsg, WindowLayoutAndColours) {
  Recorder& rec = record("{Esc}");
  ERRMSG("Form name already used. Please~select a unique form name.~");
  ASSERT_EQ(rec.waits.size(), 1u);
  const ScreenState& s = rec.waits[0].screen;
  // Widest line 30 + 1 = 31: box 34 wide from column 24; two lines: top row 10.
  EXPECT_EQ(text(s, 10, 24, 34), "╔" + repeat("═", 32) + "╗");
  EXPECT_EQ(text(s, 11, 24, 34), "║ Form name already used. Please ║");
  EXPECT_EQ(text(s, 12, 24, 34), "║ select a unique form name.     ║");
  EXPECT_EQ(text(s, 13, 24, 34), "╠" + repeat("═", 32) + "╣");
  EXPECT_EQ(text(s, 14, 24, 34),
            "║" + std::string(9, ' ') + " Esc=Continue " + std::string(9, ' ') + "║");
  EXPECT_EQ(text(s, 15, 24, 34), "╚" + repeat("═", 32) + "╝");

  const unsigned char msg = attrOf(MSGCOLR);
  // The message colours without intensity, foreground and background exchanged. The prompt's 14
  // cells start at column 34: the border at 24, nine blanks, then the text.
  const unsigned char rev = attrOf((msg >> 4) & 7, msg & 7);
  EXPECT_EQ(cell(s, 11, 26).attr, msg);
  EXPECT_EQ(cell(s, 14, 33).attr, attrOf(msg & 7, (msg >> 4) & 7));
  for (int c = 34; c <= 47; ++c) EXPECT_EQ(cell(s, 14, c).attr, rev) << c;
  for (int r = 11; r <= 15; ++r) EXPECT_EQ(cell(s, r, 23).attr, attrOf(SHADCOLR)) << r;
  EXPECT_EQ(cell(s, 16, 23).attr, attrOf(SHADCOLR));
  EXPECT_EQ(cell(s, 16, 56).attr, attrOf(SHADCOLR));
  EXPECT_NE(cell(s, 16, 57).attr, attrOf(SHADCOLR));
}

// The height is the number of lines plus 4 for two borders, divider and prompt. The top row is 12
// less the number of lines but not above 10, so two and four lines both start there. A message
// without a tilde has no lines and still opens a window 4 high. The width is the longest line plus
// 4, at least 33: 40 digits give 44.
TEST_F(Errmsg, GeometryFromTheLines) {
  const struct Case {
    const char* message;
    int top, left, width, height;
  } cases[] = {
      {"no tilde at all", 12, 24, 33, 4},
      {"Short~", 11, 24, 33, 5},
      {"Short~and a much longer tail that is never shown", 11, 24, 33, 5},
      {"a~b~", 10, 24, 33, 6},
      {"a~b~c~d~", 10, 24, 33, 8},
      {"1234567890123456789012345678901234567890~", 11, 18, 44, 5},
  };
  for (const Case& c : cases) {
    Recorder& rec = record("{Esc}");
    // On a blank screen, the checks above and to the right of the frame show that it ends where
    // expected.
    screen() = ScreenState{};
    ERRMSG(c.message);
    ASSERT_EQ(rec.waits.size(), 1u) << c.message;
    const ScreenState& s = rec.waits[0].screen;
    const int bottom = c.top + c.height - 1, right = c.left + c.width - 1;
    EXPECT_EQ(text(s, c.top, c.left, 1), "╔") << c.message;
    EXPECT_EQ(text(s, c.top, right, 1), "╗") << c.message;
    EXPECT_EQ(text(s, bottom, c.left, 1), "╚") << c.message;
    EXPECT_EQ(text(s, bottom, right, 1), "╝") << c.message;
    EXPECT_EQ(text(s, bottom - 2, c.left, 1), "╠") << c.message;
    EXPECT_EQ(text(s, c.top - 1, c.left, c.width), std::string(c.width, ' ')) << c.message;
    EXPECT_EQ(text(s, c.top, right + 1, 1), " ") << c.message;
  }
}

// A printer program's own error can be longer than the screen: the line is broken between
// words and the whole frame, its right edge and the Esc prompt, stays on the screen.
TEST_F(Errmsg, LongLineIsBrokenBetweenWords) {
  Recorder& rec = record("{Esc}");
  const std::string said =
      "DEFAULT PRINTER (LPT1:): the printer program ended with status 1: lp: Error - "
      "No default destination available.";
  ERRMSG("The proof list was not written whole:~" + said + "~");
  const ScreenState& s = rec.waits.at(0).screen;
  std::string shown;
  int prompt = 0, rightEdge = 0;
  for (int r = 1; r <= 25; ++r) {
    const std::string row = text(s, r, 1, 80);
    if (row.find("Esc=Continue") != std::string::npos) prompt = r;
    if (row.find("╗") != std::string::npos) rightEdge = r;
    // These are byte positions in UTF-8: the border character takes three bytes and the blank one,
    // hence the 4 skipped after a.
    const size_t a = row.find("║ "), b = row.rfind(" ║");
    if (a != std::string::npos && b != std::string::npos && b > a)
      shown += row.substr(a + 4, b - a - 4) + " ";
  }
  EXPECT_NE(prompt, 0);
  EXPECT_NE(rightEdge, 0);
  std::string squeezed;
  // Runs of blanks shrink to one, so the padding at the line ends does not count. A break inside a
  // word would leave a blank there and the search for the whole text would fail.
  for (char c : shown)
    if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
  EXPECT_NE(squeezed.find(said), std::string::npos) << squeezed;
}

TEST_F(Errmsg, EmptyLinesAndHiddenTail) {
  Recorder& rec = record("{Esc}");
  // Two tildes in a row make an empty line that still takes up a row, so the divider is on row 14.
  ERRMSG("x~~y~tail");
  const ScreenState& s = rec.waits.at(0).screen;
  // Three lines from row 10 + 1, column 24 + 2.
  EXPECT_EQ(text(s, 11, 26, 30), "x" + std::string(29, ' '));
  EXPECT_EQ(text(s, 12, 26, 30), std::string(30, ' '));
  EXPECT_EQ(text(s, 13, 26, 30), "y" + std::string(29, ' '));
  EXPECT_EQ(text(s, 14, 24, 1), "╠");
}

// Every key but Esc beeps and keeps the window, the help key too while help is on.
TEST_F(Errmsg, BeepsUntilEscAndRestoresEverything) {
  HELPINIT(1, xkey(scan::F1), "C:\\HELP\\NONE");
  noisyScreen();
  COLORS(3, 5);
  // A value other than the 2 expected while the window is open, so that putting it back can be
  // told from leaving it alone.
  SYSPUT(502, 77);
  const std::string before = SCRSAVE();

  Recorder& rec = record("{Enter}{F1}a{Esc}");
  ERRMSG("Something went wrong.~");
  ASSERT_EQ(rec.waits.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    // Opening the window beeps once, before the first wait. Enter, F1 and a add one each, and Esc
    // adds none, so the total stays at 4.
    EXPECT_EQ(rec.waits[i].beeps, i + 1);
    EXPECT_EQ(rec.waits[i].entry502, 2);
  }
  EXPECT_EQ(rec.beeps, 4);
  EXPECT_EQ(text(rec.waits[0].screen, 12, 26, 21), "Something went wrong.");
  EXPECT_EQ(text(rec.waits[2].screen, 12, 26, 21), "Something went wrong.");  // after F1
  EXPECT_EQ(SCRSAVE(), before);
  EXPECT_EQ(SYSGET(502), 77);
}

TEST_F(Errmsg, EmptyMessageDoesNothing) {
  noisyScreen();
  SYSPUT(502, 5);
  const std::string before = SCRSAVE();
  // With no keys in the script and no waits recorded, the call must return without asking for
  // input.
  Recorder& rec = record("");
  ERRMSG("");
  EXPECT_TRUE(rec.waits.empty());
  EXPECT_EQ(rec.beeps, 0);
  EXPECT_EQ(SCRSAVE(), before);
  EXPECT_EQ(SYSGET(502), 5);
}

}  // namespace
}  // namespace orv
