/*
 * Paints the form editor's windows, elements and resource panel into the emulated text screen,
 * then reads cells back and compares characters and colours. Each drawing test starts from a
 * Canvas, changes its state, calls a draw routine and checks the cells by 1-based row and column.
 * Screen and colour table are shared by the whole process, not held in the state, so they are
 * reset before use. The last test saves the editor options to a temporary directory and loads them
 * into a second state.
 */
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/pad.h"
#include "editor-shared/canvas_windows.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/options_file.h"
#include "editor-shared/resource_window.h"
#include "forms/element.h"
#include "runtime/screen.h"
#include "screen/cell_colors.h"
#include "screen/color_schemes.h"
#include "tests/runtime/tmpdir.h"

namespace orv {
namespace {

std::string row(int r) {
  return toUtf8(rowText(r));
}
// The cut is made on the single-byte screen text before conversion, so n counts screen cells.
// Cutting the UTF-8 text would split box characters, which take three bytes each.
std::string cols(int r, int from, int n) {
  return toUtf8(rowText(r).substr(from - 1, n));
}

struct Canvas {
  VxState S;
  Canvas(int reswin = 1) {
    // 80 x 25 cells of two bytes. The zeros matter: a cell that still has character or attribute 0
    // proves that nothing was drawn there.
    SCRREST(std::string(4000, '\0'));
    CLRSTD();
    // The line counts must be set before WINLAYOUT. With 6, 1 and 6 lines the titles fall on rows
    // 4, 11 and 13, and header line n on row n + 4.
    S.RESWIN = reswin, S.HDRLINES = 6, S.ITEMLINES = 1, S.FTRLINES = 6, S.PAGELINES = 66;
    S.CURWIN = 1;
    WINLAYOUT(S);
    WINSTATE(S);
    WINTITLES(S);
  }
};

TEST(Drawing, TitleBars) {
  Canvas c;
  DRAWTITLE(c.S, 1);
  DRAWTITLE(c.S, 2);
  // 60/2 - 16/2 - 1 = 21 columns before the word: 20 of fill and the title's own leading blank.
  EXPECT_EQ(cols(4, 21, 60), std::string(20, ' ') + " Header = 6 lines " + std::string(22, ' '));
  EXPECT_EQ(GETCL(4, 21), (ColorPair{0, 2}));  // active title
  // 60/2 - 21/2 - 1 = 18.5 goes to the even neighbour 18.
  std::string shade;
  for (int i = 0; i < 17; ++i) shade += "░";
  EXPECT_EQ(cols(11, 21, 42), shade + " Items = 1 line/record " + "░░");
  EXPECT_EQ(GETCL(11, 21), (ColorPair{8, 2}));  // inactive title
  c.S.WDESC[3] = std::string(70, 'T');          // longer than the view: leading blank, cut
  DRAWTITLE(c.S, 3);
  EXPECT_EQ(cols(13, 21, 60), " " + std::string(59, 'T'));
  EXPECT_EQ(cellAt(13, 20).ch, 0);  // nothing left of the view
}

TEST(Drawing, TextThroughTheView) {
  Canvas c;
  for (int l = 1; l <= 6; ++l) c.S.TEXT(1, l + 1).replace(0, 3, "L" + std::to_string(l) + ":");
  c.S.TEXT(1, 3).replace(130, 10, "0123456789");
  DRAWTEXT(c.S, 1);
  EXPECT_EQ(cols(5, 21, 60), "L1:" + std::string(57, ' '));
  EXPECT_EQ(cols(10, 21, 4), "L6: ");
  EXPECT_EQ(GETCL(5, 21), (ColorPair{0, 7}));
  c.S.HPOS[1] = 80, c.S.WPOS(1, 1) = 1, c.S.WPOS(1, 2) = 1;  // line 2 at the top, view rightmost
  c.S.TEXT(1, 3)[80] = 'x';
  DRAWLINE(c.S, 1);
  // With 80 columns hidden, offset 80 is the first cell and offsets 130-139 are the last ten: 1 +
  // 49 + 10 = 60.
  EXPECT_EQ(cols(5, 21, 60), "x" + std::string(49, ' ') + "0123456789");
}

TEST(Drawing, ElementsClipAndOverhang) {
  Canvas c(0);  // 80-column view from column 1
  auto elem = [](int line, int col, int plen, std::string name) {
    Elem e;
    e.line = line, e.col = col, e.printLen = plen, e.name = std::move(name);
    return elemRecord(e);
  };
  DRAWTEXT(c.S, 1);
  DRAWELEM(c.S, 1, elem(1, 3, 10, "@Date"), 0);
  EXPECT_EQ(cols(5, 3, 11), "@Date      ");  // padded to the print length
  EXPECT_EQ(GETCL(5, 3), (ColorPair{1, 5}));
  EXPECT_EQ(GETCL(5, 13), (ColorPair{0, 7}));      // text behind it
  DRAWELEM(c.S, 1, elem(2, 3, 4, "CUSTNAME"), 0);  // overhang off: only the print length
  EXPECT_EQ(cols(6, 3, 9), "CUST     ");
  DRAWELEM(c.S, 1, elem(3, 3, 4, "CUSTNAME"), 1);
  EXPECT_EQ(cols(7, 3, 9), "CUSTNAME ");
  EXPECT_EQ(GETCL(7, 6), (ColorPair{1, 5}));
  EXPECT_EQ(GETCL(7, 7), (ColorPair{1, 7}));  // overhang colours
  c.S.HPOS[1] = 60;                           // view shows columns 61-140
  DRAWTEXT(c.S, 1);
  DRAWELEM(c.S, 1, elem(4, 135, 10, "TOTAL"), 0);  // cut at column 140
  // Column 135 less the 60 hidden ones is screen column 75. Six cells remain up to column 140:
  // five letters and one of padding.
  EXPECT_EQ(cols(8, 75, 6), "TOTAL ");
  DRAWELEM(c.S, 1, elem(5, 55, 10, "ABCDEFGH"), 0);  // starts left of the view
  // The field covers columns 55-64 and the first six are hidden, leaving "GH" and two cells of
  // padding.
  EXPECT_EQ(cols(9, 1, 5), "GH   ");
  DRAWELEM(c.S, 1, elem(6, 50, 4, "ABCDEFGHIJKLMN"), 1);  // only the overhang shows
  // The print length ends at column 53, but the 14-letter name runs to column 63, so its last
  // three letters reach the view.
  EXPECT_EQ(cols(10, 1, 5), "LMN  ");
  EXPECT_EQ(GETCL(10, 1), (ColorPair{1, 7}));
  std::string before = row(6);
  DRAWELEM(c.S, 1, elem(2, 10, 5, "GONE"), 1);  // wholly left of the view
  DRAWELEM(c.S, 1, elem(7, 70, 5, "GONE"), 1);  // beyond the window's lines
  EXPECT_EQ(row(6), before);
}

TEST(Drawing, VerticalCombinedFieldParts) {
  Canvas c(0);
  // The length of part p is a 16-bit number at position 2 * p - 1; the parts left at zero take no
  // line.
  std::string def(27, '\0');
  putI16(def, 3, 6);  // part 2
  putI16(def, 5, 0);  // part 3 empty: takes no line
  putI16(def, 7, 3);  // part 4
  c.S.CF(3, 2) = def;
  Elem e;
  e.line = 4, e.col = 2, e.printLen = 5, e.type = "CV", e.fieldNo = 2, e.name = "ADDR";
  DRAWTEXT(c.S, 1);
  DRAWELEM(c.S, 1, elemRecord(e), 0);
  EXPECT_EQ(GETCL(8, 2), (ColorPair{1, 5}));
  EXPECT_EQ(GETCL(9, 7), (ColorPair{1, 5}));  // part 2: 6 wide
  EXPECT_EQ(GETCL(9, 8), (ColorPair{0, 7}));
  EXPECT_EQ(GETCL(10, 4), (ColorPair{1, 5}));  // part 4 right below
  EXPECT_EQ(GETCL(10, 5), (ColorPair{0, 7}));
  EXPECT_EQ(cellAt(11, 2).attr, 0);  // line 7 is past the 6-line window: not drawn
}

TEST(ResourceWindow, PanelRows) {
  Canvas c;
  c.S.WGNFILE[1] = 5;
  // The names cover the shortening: text before a dash is kept, up to 14 characters; without a
  // dash, 8 remain; a leading dash does not cut. The marked second entry appears one column
  // further in.
  c.S.WGFILE(1, 1) = PADR("ARJCHDR -VANTORIX", 20);
  c.S.WGFILE(1, 2) = PADR("ARJCHDR -VANTORIX", 20);
  c.S.WGMARK(1, 2) = "J1";
  c.S.WGFILE(1, 3) = PADR("CUSTOMERMASTERFILEX", 20);
  c.S.WGFILE(1, 4) = PADR("-LEADING", 20);
  c.S.WGFILE(1, 5) = PADR("ABCDEFGHIJKLMNOPQ-X", 20);
  c.S.STYLE = "LETTER.STY";
  c.S.CANTOTAL = -1;
  c.S.CFCOUNT[1] = 1;
  DRAWRES(c.S);
  const char* expect[] = {"┌──────────────────┐", "│ Header Files     │", "│ ────────────     │",
                          "│ ARJCHDR          │", "│  ARJCHDR         │", "│ CUSTOMER         │",
                          "│ -LEADING         │", "│ ABCDEFGHIJKLMN   │", "│                  │",
                          "│                  │", "├──────────────────┤", "│ Other Resources  │",
                          "│ ───────────────  │", "│ SYSTEM DEFAULTS  │", "│ LETTER.STY       │",
                          "│ COMBINED FIELDS  │", "│                  │", "│                  │",
                          "│                  │", "│                  │", "│                  │",
                          "│                  │", "└──────────────────┘"};
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(cols(r, 1, 20), expect[r - 2]) << "row " << r;
  EXPECT_EQ(GETCL(2, 1), (ColorPair{7, 1}));
  // The files and counts stay as they were; the current window alone changes the panel. The footer
  // adds the totals entry, and the line-item window lists neither combined fields nor totals.
  c.S.CURWIN = 3;
  WINSTATE(c.S);
  DRAWRES(c.S);
  EXPECT_EQ(cols(3, 1, 20), "│ Footer Files     │");
  EXPECT_EQ(cols(17, 1, 20), "│ COMBINED FIELDS  │");
  EXPECT_EQ(cols(18, 1, 20), "│ LINE-ITEM TOTALS │");
  c.S.CURWIN = 2;
  WINSTATE(c.S);
  DRAWRES(c.S);
  EXPECT_EQ(cols(3, 1, 20), "│ Line-item Files  │");
  EXPECT_EQ(cols(4, 1, 20), "│ ───────────────  │");
  EXPECT_EQ(cols(5, 1, 20), "│                  │");  // group 2 has no files
  EXPECT_EQ(cols(16, 1, 20), "│ LETTER.STY       │");
  EXPECT_EQ(cols(17, 1, 20), "│                  │");
  // Wiped first, as the panel drawn above would otherwise still be on screen.
  SCRREST(std::string(4000, '\0'));
  c.S.RESWIN = 0;
  DRAWRES(c.S);
  EXPECT_EQ(cellAt(2, 1).ch, 0);
}

TEST(OptionsFile, SaveAndLoad) {
  TempDir t;
  VxState S;
  S.CONFIGFILE = t.path() + "/VXCONFIG";  // a host path is taken as it is
  S.ANCHOR = -1;
  OPTLOAD(S);  // no file: the defaults, ANCHOR as it was
  EXPECT_EQ(S.RESWIN, 1);
  EXPECT_EQ(S.OVERHANG, 0);
  EXPECT_EQ(S.ANCHOR, -1);
  CLRSTD();
  PUTCLR(9, 14, 2);
  S.RESWIN = 0, S.OVERHANG = 1, S.ANCHOR = 0;
  ASSERT_TRUE(OPTSAVE(S));
  // Switching schemes overwrites the colours in memory, so the values checked below must come from
  // the file.
  CLRMONO();
  VxState back;
  back.CONFIGFILE = S.CONFIGFILE;
  back.ANCHOR = -1;
  OPTLOAD(back);
  EXPECT_EQ(back.RESWIN, 0);
  EXPECT_EQ(back.OVERHANG, 1);
  EXPECT_EQ(back.ANCHOR, 0);
  EXPECT_EQ(GETCLR(9), (ColorPair{14, 2}));
  EXPECT_EQ(GETCLR(1), (ColorPair{0, 2}));
  t.write("SHORT", std::string(40, '\1'));  // too short for the options: ignored
  back.CONFIGFILE = t.path() + "/SHORT";
  OPTLOAD(back);
  // The options start at byte 52, past the end of this 40-byte file. RESWIN returns from 0 to its
  // default, while ANCHOR keeps the 0 loaded before.
  EXPECT_EQ(back.RESWIN, 1);
  EXPECT_EQ(back.ANCHOR, 0);
  back.CONFIGFILE = t.path() + "/no/such/dir/VXCONFIG";
  EXPECT_FALSE(OPTSAVE(back));
}

}  // namespace
}  // namespace orv
