#include "editor/canvas_loop.h"
#include "base/pad.h"

#include <gtest/gtest.h>

#include "tests/editor/canvas.h"

#include "base/cp437.h"
#include "editor-shared/canvas_windows.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/form.h"
#include "editor/menu_bar.h"
#include "forms/element.h"
#include "runtime/headless.h"
#include "runtime/screen.h"
#include "runtime/settings.h"
#include "screen/color_schemes.h"

namespace orv {
namespace {

TEST(Canvas, AnchoredElementsFollowInsertedAndDeletedLines) {
  Canvas on;
  on.place(1, 3, 5, "THREE");
  on.place(1, 5, 5, "FIVE");
  on.run("{Down}{Down}{F8}");
  EXPECT_EQ(on.lines(1), (std::vector<int>{4}));
  EXPECT_EQ(elemName(on.S.ELEM(1, 1)), "FIVE");
  EXPECT_EQ(on.S.DIRTY, -1);

  Canvas off;
  off.S.ANCHOR = 0;
  off.place(1, 3, 5, "THREE");
  off.place(1, 5, 5, "FIVE");
  off.run("{Down}{Down}{F8}");
  EXPECT_EQ(off.lines(1), (std::vector<int>{3, 5}));

  Canvas ins;
  ins.place(1, 6, 1, "LAST");
  ins.place(1, 1, 1, "FIRST");
  ins.place(1, 2, 1, "SECOND");
  ins.run("{Down}{F7}");  // at line 2: the element on the last line goes, those from 2 move
  EXPECT_EQ(ins.lines(1), (std::vector<int>{1, 3}));

  Canvas last;
  last.place(1, 6, 1, "LAST");
  last.S.TEXT(1, 7)[0] = 'x';
  last.run("{C-End}{Down}{Down}{Down}{Down}{Down}{F7}");  // F7 on the last line
  EXPECT_EQ(last.S.ELEMCNT[1], 0);
  EXPECT_EQ(last.S.TEXT(1, 7), std::string(140, ' '));
}

TEST(Canvas, PickUpMoveAndPutDown) {
  Canvas miss;
  miss.place(1, 1, 3, "@Date");
  miss.run("{Right}{Right}{Right}{C-Enter}");  // on the second character
  EXPECT_EQ(miss.S.ACTIVE, 0);
  EXPECT_EQ(miss.beeps(), 1);
  EXPECT_EQ(miss.S.ELEMCNT[1], 1);

  Canvas c;
  c.place(1, 1, 3, "@Date");
  c.place(1, 4, 9, "@PgNo");
  c.run("{Right}{Right}{C-Enter}{dump}");
  EXPECT_EQ(c.S.ACTIVE, -1);
  EXPECT_EQ(c.S.ELEMCNT[1], 1);
  EXPECT_EQ(elemName(c.S.CURELEM), "@Date");
  EXPECT_EQ(c.S.ELEMHELP, "element help");
  EXPECT_EQ(rowText(25), CENTER("element help", 80));
  // It follows the cursor, also across typing; Ins puts it down where the cursor is.
  Canvas m;
  m.place(1, 1, 3, "@Date");
  m.run("{Right}{Right}{C-Enter}{Down}{Right}{C-Enter}{Ins}");
  EXPECT_EQ(m.S.ACTIVE, 0);
  ASSERT_EQ(m.S.ELEMCNT[1], 1);
  EXPECT_EQ(elemLine(m.S.ELEM(1, 1)), 2);
  EXPECT_EQ(elemCol(m.S.ELEM(1, 1)), 5);  // Ctrl-Enter while active was typed
  EXPECT_EQ(m.S.TEXT(1, 3)[3], '\n');
  EXPECT_TRUE(m.S.ELEMHELP.empty());
  EXPECT_EQ(m.S.DIRTY, -1);
  EXPECT_EQ(rowText(25).substr(0, 17), " Untitled, page 1");
  // The active element is drawn at the cursor with its overhang.
  Canvas shown;
  shown.place(1, 1, 1, "LONGNAME", 4);
  shown.run("{C-Enter}{Down}");
  EXPECT_EQ(rowText(6).substr(20, 8), "LONGNAME");

  Canvas esc;
  esc.place(1, 1, 1, "@Date");
  esc.run("{C-Enter}{Esc}{Esc}");  // Esc puts it down, then leaves the window
  EXPECT_EQ(esc.code, LoopCode::Next);
  EXPECT_EQ(esc.S.ELEMCNT[1], 1);

  Canvas del;
  del.place(1, 1, 1, "@Date");
  del.run("{C-Enter}{Del}{Esc}");
  EXPECT_EQ(del.code, LoopCode::Next);
  EXPECT_EQ(del.S.ELEMCNT[1], 0);
  EXPECT_TRUE(del.S.CURELEM.empty());

  Canvas full;  // a window with its 50 elements keeps the active one active
  for (int n = 1; n <= 50; ++n) full.place(1, 2, n, "E");
  full.S.CURELEM = full.S.ELEM(1, 50);
  full.S.ACTIVE = -1;
  full.run("{Ins}{Esc}");
  EXPECT_EQ(full.S.ACTIVE, -1);
  EXPECT_EQ(full.S.ELEMCNT[1], 50);
  EXPECT_EQ(full.beeps(), 2);

  Canvas menu;
  menu.place(1, 1, 1, "@Date");
  menu.run("{C-Enter}{A-l}{Enter}{dump}");  // refused while active: a message
  EXPECT_TRUE(menu.exhausted);
  std::string screen;
  for (int r = 1; r <= 25; ++r) screen += toUtf8(rowText(r));
  EXPECT_NE(screen.find("A data element is currently active"), std::string::npos);
}

TEST(Canvas, MenuFunctions) {
  Canvas lines;
  EXPECT_EQ(lines.run("{A-l}{Enter}").code, LoopCode::run(OverlayFunc::Lines));
  Canvas printer;
  EXPECT_EQ(printer.run("{A-o}{A-p}").code, LoopCode::run(OverlayFunc::PrinterCodes));
  Canvas join;
  EXPECT_EQ(join.run("{A-d}{A-j}").code, LoopCode::run(OverlayFunc::JoinFile));

  Canvas tabs;
  tabs.run("{Right}{Right}{Right}{A-l}{A-t}{Home}{Tab}");
  EXPECT_EQ(tabs.S.RULER[1][3], 31);
  EXPECT_EQ(tabs.S.HPOS[2], 4);  // Tab found the new stop
  EXPECT_EQ(tabs.S.DIRTY, -1);
  tabs.run("{A-l}{A-t}");  // toggled off again
  EXPECT_EQ(tabs.S.RULER[1][3], cp437("┬")[0]);
  tabs.S.RULER[1][0] = 31;
  tabs.run("{A-l}{A-e}");
  EXPECT_EQ(tabs.S.RULER[1][0], cp437("┌")[0]);

  Canvas toggles;
  toggles.run("{A-o}{A-f}{A-o}{A-t}{A-o}{A-h}");
  EXPECT_EQ(toggles.S.OVERHANG, 1);
  EXPECT_EQ(toggles.S.ANCHOR, 0);
  EXPECT_EQ(toggles.S.HIDEDATA, -1);

  // Colors ...: the two presets; Edit Colors is an overlay function.
  Canvas colours;
  SYSPUT(13, 7), SYSPUT(14, 0);
  colours.run("{A-o}{Enter}{Down}{Enter}");
  EXPECT_EQ(GETCLR(clr::ActiveText), (ColorPair{7, 0}));
  EXPECT_EQ(GETCLR(clr::Menu), (ColorPair{0, 7}));
  colours.run("{A-o}{Enter}{End}{Enter}");
  EXPECT_EQ(GETCLR(clr::Menu), (ColorPair{0, 3}));
  EXPECT_EQ(colours.run("{A-o}{Enter}{Enter}").code, LoopCode::run(OverlayFunc::EditColors));

  // Esc in a menu: the Alt key goes on to the text editor, which beeps once.
  Canvas esc;
  esc.run("{A-f}{Esc}");
  EXPECT_EQ(esc.beeps(), 1);

  Canvas unsaved;
  unsaved.run("x{A-f}{Up}{Enter}{Enter}");  // Back up
  EXPECT_TRUE(unsaved.exhausted);
  Canvas quit;
  EXPECT_EQ(quit.run("x{A-f}{Up}{Enter}{Down}{Enter}").code, LoopCode::Quit);
}

TEST(Canvas, ResourceWindowToggleKeepsTheCursorInView) {
  // Column 75 of the 80-column view; the 60-column view scrolls to keep it.
  Canvas far;
  far.S.RESWIN = 0;
  WINLAYOUT(far.S);
  far.S.HPOS[1] = 0, far.S.HPOS[2] = 75;
  far.run("{A-o}{A-r}");
  EXPECT_EQ(far.S.RESWIN, 1);
  EXPECT_EQ(far.S.VIEWW, 60);
  EXPECT_EQ(far.S.HPOS[1] + far.S.HPOS[2], 75);
  EXPECT_EQ(far.S.HPOS[2], 60);
  EXPECT_EQ(screen().curCol, 80);
  Canvas right;
  right.S.RESWIN = 0;
  WINLAYOUT(right.S);
  right.S.HPOS[1] = 60, right.S.HPOS[2] = 80;
  right.run("{A-o}{A-r}");
  EXPECT_EQ(right.S.HPOS[1], 80);
  EXPECT_EQ(right.S.HPOS[2], 60);
}

TEST(Canvas, StatusLineAndRulerMark) {
  Canvas c;
  c.S.INSMODE = 0, c.S.ANCHOR = 0;
  c.run("{Down}{Right}{Right}");
  std::string bar = toUtf8(rowText(4));
  EXPECT_EQ(bar.substr(bar.find("O/T")).substr(0, 16), "O/T  Free │   ");
  EXPECT_NE(bar.find("│ Line  2 Col   3"), std::string::npos);
  EXPECT_EQ(cellAt(2, 23).attr, 0x53);  // ruler cursor scheme above column 3
  EXPECT_EQ(cellAt(2, 22).attr, 0x13);
}

}  // namespace
}  // namespace orv
