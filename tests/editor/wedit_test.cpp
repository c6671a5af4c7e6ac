/*
 * Feeds single keys to WEDIT on a form built in memory and checks the redraw code it returns
 * against the state it leaves behind. Form installs a headless display, fills the state, and
 * converts between absolute line and column and the scroll offsets the state holds. The cursor
 * table builds a new Form for each row, so its rows are independent. The other tests carry one
 * Form through a run of keys, so text, insert mode and the dirty flag pass from step to step and
 * the order matters.
 */
#include "editor/window_editor.h"

#include <gtest/gtest.h>

#include <functional>

#include "editor-shared/canvas_windows.h"
#include "runtime/headless.h"
#include "runtime/keys.h"

namespace orv {
namespace {

// A form of header 30, items 1, footer 30 lines with the resource window: the header shows
// 9 lines of 30 through a 60-column view.
struct Form {
  VxState S;
  // The display gets an empty script because the tests hand their keys straight to WEDIT. Layout
  // and rulers are set up last, once the line counts are in the state.
  explicit Form(int hdr = 30, int item = 1, int ftr = 30) {
    setDisplay(HeadlessDisplay::fromScript(""));
    S.RESWIN = 1, S.HDRLINES = hdr, S.ITEMLINES = item, S.FTRLINES = ftr, S.PAGELINES = 66;
    // -1 is insert mode and 0 is overtype; the typing test sees Ins take it from -1 to 0.
    S.INSMODE = -1;
    WINLAYOUT(S);
    RULERINIT(S);
  }
  // Cursor to line L, column C of window 1 with the view scrolled by top and left.
  void at(int L, int C, int top = 0, int left = 0) {
    // The cursor is stored as a scroll offset plus a 1-based place in the view. at(27, 1, 18)
    // stores offset 18 and row 27 - 18 = 9, the view's last row. Nothing is range-checked, so
    // callers must pick offsets that leave the cursor inside the view.
    S.WPOS(1, 1) = top, S.WPOS(1, 2) = L - top, S.HPOS[1] = left, S.HPOS[2] = C - left;
  }
  // Form line L lives in row L + 1 of the window's text. The reference is live: assigning through
  // it edits the state.
  std::string& line(int L) { return S.TEXT(1, L + 1); }
  int L() const { return S.WPOS(1, 1) + S.WPOS(1, 2); }
  int C() const { return S.HPOS[1] + S.HPOS[2]; }
  // A running count for the installed display, so tests compare differences around a key.
  int beeps() const { return headless()->beeps(); }
};

// Works on its own copy, so the shared blank line stays blank. Column 140 is index 139. The text
// must end by the last column, or the line would grow beyond its 140 characters.
std::string put(std::string line, int col, std::string_view s) {
  line.replace(col - 1, s.size(), s);
  return line;
}

struct Case {
  const char* what;
  std::function<void(Form&)> setup;
  Key key;
  WindowRedraw code;
  // Absolute line and column, then the two scroll offsets, then the beeps this one key adds.
  int line, col, top, left, beeps;
};

// With 9 of 30 lines and 60 of 140 columns in view, the largest offsets are 30 - 9 = 21 and 140 -
// 60 = 80. End on text reaching column 100 goes to 101, which needs offset 101 - 60 = 41.
// Ctrl-Right from 135 stops at 140 without a beep.
TEST(Wedit, CursorKeys) {
  const std::string blank(140, ' ');
  Case cases[] = {
      {"End on a line whose only character is in column 140",
       [&](Form& f) { f.line(2) = put(blank, 140, "x"), f.at(2, 30); }, xkey(scan::End),
       WindowRedraw::All, 2, 1, 0, 0, 1},
      {"End inside the view", [&](Form& f) { f.line(1) = put(blank, 1, "abc"), f.at(1, 1); },
       xkey(scan::End), WindowRedraw::None, 1, 4, 0, 0, 0},
      {"End beyond the view scrolls to its right edge",
       [&](Form& f) { f.line(1) = put(blank, 100, "z"), f.at(1, 1); }, xkey(scan::End),
       WindowRedraw::All, 1, 101, 0, 41, 0},
      {"Ctrl-End after the last text line",
       [&](Form& f) {
         for (int l = 1; l <= 3; ++l) f.line(l) = put(blank, 5, "t");
         f.at(1, 9);
       },
       xkey(scan::CtrlEnd), WindowRedraw::All, 4, 1, 0, 0, 0},
      {"Ctrl-End with text only on the last line",
       [&](Form& f) { f.line(30) = put(blank, 1, "t"), f.at(5, 9); }, xkey(scan::CtrlEnd),
       WindowRedraw::All, 1, 1, 0, 0, 1},
      {"Ctrl-End below the view scrolls it",
       [&](Form& f) { f.line(19) = put(blank, 1, "t"), f.at(1, 1); }, xkey(scan::CtrlEnd),
       WindowRedraw::All, 20, 1, 11, 0, 0},
      {"PgDn on the view's last row", [](Form& f) { f.at(27, 1, 18); }, xkey(scan::PgDn),
       WindowRedraw::Window, 30, 1, 21, 0, 0},
      {"PgDn inside the view goes to its last row", [](Form& f) { f.at(3, 1); }, xkey(scan::PgDn),
       WindowRedraw::None, 9, 1, 0, 0, 0},
      {"PgDn on the last line", [](Form& f) { f.at(30, 1, 21); }, xkey(scan::PgDn),
       WindowRedraw::None, 30, 1, 21, 0, 1},
      {"PgUp on the first row scrolls not above line 1", [](Form& f) { f.at(5, 1, 4); },
       xkey(scan::PgUp), WindowRedraw::Window, 1, 1, 0, 0, 0},
      {"Up at the top of the view scrolls", [](Form& f) { f.at(5, 1, 4); }, xkey(scan::Up),
       WindowRedraw::Window, 4, 1, 3, 0, 0},
      {"Up on line 1", [](Form& f) { f.at(1, 7); }, xkey(scan::Up), WindowRedraw::None, 1, 7, 0, 0,
       1},
      {"Down at the bottom of the view scrolls", [](Form& f) { f.at(9, 1); }, xkey(scan::Down),
       WindowRedraw::Window, 10, 1, 1, 0, 0},
      {"Left at the view's left edge scrolls", [](Form& f) { f.at(1, 11, 0, 10); },
       xkey(scan::Left), WindowRedraw::All, 1, 10, 0, 9, 0},
      {"Right at column 140", [](Form& f) { f.at(1, 140, 0, 80); }, xkey(scan::Right),
       WindowRedraw::None, 1, 140, 0, 80, 1},
      {"Right at the view's right edge scrolls", [](Form& f) { f.at(1, 60); }, xkey(scan::Right),
       WindowRedraw::All, 1, 61, 0, 1, 0},
      {"Ctrl-Right inside the view", [](Form& f) { f.at(1, 5); }, xkey(scan::CtrlRight),
       WindowRedraw::None, 1, 15, 0, 0, 0},
      {"Ctrl-Right near the right edge scrolls", [](Form& f) { f.at(1, 55); },
       xkey(scan::CtrlRight), WindowRedraw::All, 1, 65, 0, 5, 0},
      {"Ctrl-Right with the view rightmost keeps the view", [](Form& f) { f.at(1, 135, 0, 80); },
       xkey(scan::CtrlRight), WindowRedraw::None, 1, 140, 0, 80, 0},
      {"Ctrl-Left inside the view", [](Form& f) { f.at(1, 30); }, xkey(scan::CtrlLeft),
       WindowRedraw::None, 1, 20, 0, 0, 0},
      {"Ctrl-Left at the left edge scrolls", [](Form& f) { f.at(1, 45, 0, 40); },
       xkey(scan::CtrlLeft), WindowRedraw::All, 1, 35, 0, 34, 0},
      {"Home", [](Form& f) { f.at(1, 75, 0, 20); }, xkey(scan::Home), WindowRedraw::All, 1, 1, 0, 0,
       0},
      {"Home at column 1", [](Form& f) { f.at(3, 1); }, xkey(scan::Home), WindowRedraw::None, 3, 1,
       0, 0, 1},
      {"Ctrl-Home", [](Form& f) { f.at(20, 75, 12, 20); }, xkey(scan::CtrlHome), WindowRedraw::All,
       1, 1, 0, 0, 0},
      {"Enter moves to column 1 of the next line", [](Form& f) { f.at(2, 70, 0, 15); },
       charKey(kEnter), WindowRedraw::All, 3, 1, 0, 0, 0},
      {"Enter on the last line", [](Form& f) { f.at(30, 9, 21); }, charKey(kEnter),
       WindowRedraw::None, 30, 1, 21, 0, 1},
      {"Tab to a stop beyond the view", [](Form& f) { f.S.RULER[1][69] = 31, f.at(1, 5); },
       charKey(kTab), WindowRedraw::All, 1, 70, 0, 10, 0},
      {"Tab without a stop right of the cursor", [](Form& f) { f.S.RULER[1][3] = 31, f.at(1, 5); },
       charKey(kTab), WindowRedraw::None, 1, 5, 0, 0, 1},
      {"Shift-Tab to the nearest stop on the left",
       [](Form& f) { f.S.RULER[1][3] = 31, f.S.RULER[1][7] = 31, f.at(1, 20); },
       xkey(scan::ShiftTab), WindowRedraw::None, 1, 8, 0, 0, 0},
      {"Shift-Tab from column 1", [](Form& f) { f.S.RULER[1][0] = 31, f.at(1, 1); },
       xkey(scan::ShiftTab), WindowRedraw::None, 1, 1, 0, 0, 1},
      {"a key with no meaning", [](Form& f) { f.at(2, 2); }, xkey(scan::F9), WindowRedraw::None, 2,
       2, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Form f;
    c.setup(f);
    // Read after the setup so that only the key's own beeps are counted.
    int beeps = f.beeps();
    std::string before = f.line(f.L());
    EXPECT_EQ(WEDIT(f.S, 1, c.key), c.code) << c.what;
    EXPECT_EQ(f.L(), c.line) << c.what;
    EXPECT_EQ(f.C(), c.col) << c.what;
    EXPECT_EQ(f.S.WPOS(1, 1), c.top) << c.what;
    EXPECT_EQ(f.S.HPOS[1], c.left) << c.what;
    EXPECT_EQ(f.beeps() - beeps, c.beeps) << c.what;
    // None of these keys changes text, so the form must not become marked as changed, even when
    // the view scrolls.
    EXPECT_EQ(f.S.DIRTY, 0) << c.what;
  }
}

TEST(Wedit, TypingInsertOvertypeAndTheLastColumn) {
  Form f;
  f.line(1) = put(std::string(140, ' '), 1, "abc");
  // A marker in column 140 shows what an insertion does to a full line: the length is fixed, so
  // the last character drops off.
  f.line(1)[139] = 'z';
  f.at(1, 2);
  EXPECT_EQ(WEDIT(f.S, 1, charKey('X')), WindowRedraw::Line);
  EXPECT_EQ(f.line(1).substr(0, 5), "aXbc ");
  EXPECT_EQ(f.line(1).size(), 140u);
  EXPECT_EQ(f.line(1)[139], ' ');  // pushed out of column 140
  EXPECT_EQ(f.C(), 3);
  EXPECT_EQ(f.S.DIRTY, -1);
  // From here on the test types in overtype mode: Y replaces the b in column 3 instead of pushing
  // it right.
  WEDIT(f.S, 1, xkey(scan::Ins));
  EXPECT_EQ(f.S.INSMODE, 0);
  EXPECT_EQ(WEDIT(f.S, 1, charKey('Y')), WindowRedraw::Line);
  EXPECT_EQ(f.line(1).substr(0, 5), "aXYc ");
  // F3 types the last character again; control characters are typed too.
  EXPECT_EQ(WEDIT(f.S, 1, xkey(scan::F3)), WindowRedraw::Line);
  EXPECT_EQ(f.line(1).substr(0, 5), "aXYY ");
  WEDIT(f.S, 1, charKey(kCtrlEnter));
  // Ctrl-Enter is stored as a character in column 5, unlike Enter, which moves to the next line.
  EXPECT_EQ(f.line(1)[4], '\n');
  // At the view's right edge the view scrolls; in column 140 the character is stored, beeps
  // and the cursor stays.
  f.at(1, 60);
  // Column 60 is the last one in view. The cursor moves on to 61, so the offset becomes 1 and the
  // whole window needs drawing, not just the line.
  EXPECT_EQ(WEDIT(f.S, 1, charKey('e')), WindowRedraw::All);
  EXPECT_EQ(f.S.HPOS[1], 1);
  f.at(1, 140, 0, 80);
  int beeps = f.beeps();
  EXPECT_EQ(WEDIT(f.S, 1, charKey('q')), WindowRedraw::Line);
  EXPECT_EQ(f.line(1)[139], 'q');
  EXPECT_EQ(f.C(), 140);
  EXPECT_EQ(f.beeps() - beeps, 1);
}

TEST(Wedit, BackspaceAndDel) {
  Form f;
  f.line(1) = put(std::string(140, ' '), 1, "abcdef");
  f.at(1, 3);
  // In insert mode Backspace removes the b left of the cursor and closes the gap, so the cursor
  // follows to column 2.
  EXPECT_EQ(WEDIT(f.S, 1, charKey(kBackspace)), WindowRedraw::Line);
  EXPECT_EQ(f.line(1).substr(0, 6), "acdef ");
  EXPECT_EQ(f.C(), 2);
  f.S.INSMODE = 0;
  f.at(1, 4);
  WEDIT(f.S, 1, charKey(kBackspace));  // overtype: blanks, nothing moves
  EXPECT_EQ(f.line(1).substr(0, 6), "ac ef ");
  f.at(1, 1);
  // Del closes the gap in overtype mode too, and a blank fills column 140 to keep the length.
  EXPECT_EQ(WEDIT(f.S, 1, xkey(scan::Del)), WindowRedraw::Line);
  EXPECT_EQ(f.line(1).substr(0, 6), "c ef  ");
  EXPECT_EQ(f.line(1).size(), 140u);
  f.at(1, 21, 0, 20);
  // Column 21 at offset 20 is the view's first column, so stepping back to 20 has to scroll.
  EXPECT_EQ(WEDIT(f.S, 1, charKey(kBackspace)), WindowRedraw::All);  // scrolled left
  int beeps = f.beeps();
  f.at(1, 1);
  EXPECT_EQ(WEDIT(f.S, 1, charKey(kBackspace)), WindowRedraw::None);
  EXPECT_EQ(f.beeps() - beeps, 1);
}

// Six lines keep the window's end close, so the tests can see what falls off it and what fills it.
// Each line starts with its own number, which makes the shifts readable.
TEST(Wedit, InsertAndDeleteLines) {
  Form f(6, 1, 6);
  for (int l = 1; l <= 6; ++l) f.line(l) = put(std::string(140, ' '), 1, std::to_string(l));
  f.at(3, 9);
  EXPECT_EQ(WEDIT(f.S, 1, xkey(scan::F7)), WindowRedraw::Inserted);
  EXPECT_EQ(f.line(3)[0], ' ');
  EXPECT_EQ(f.line(4)[0], '3');
  EXPECT_EQ(f.line(6)[0], '5');  // line 6 lost
  EXPECT_EQ(f.S.DIRTY, -1);
  EXPECT_EQ(WEDIT(f.S, 1, xkey(scan::F8)), WindowRedraw::Deleted);
  EXPECT_EQ(f.line(3)[0], '3');
  EXPECT_EQ(f.line(5)[0], '5');
  EXPECT_EQ(f.line(6), std::string(140, ' '));
  f.at(6, 1);
  f.line(6)[0] = 'L';
  EXPECT_EQ(WEDIT(f.S, 1, xkey(scan::F7)), WindowRedraw::Inserted);  // last line: only blanked
  EXPECT_EQ(f.line(6), std::string(140, ' '));
  EXPECT_EQ(f.line(5)[0], '5');
  EXPECT_TRUE(f.S.TEXT(1, 8).empty());  // line 7 is beyond the window
}

}  // namespace
}  // namespace orv
