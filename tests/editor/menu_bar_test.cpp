#include "editor/menu_bar.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/cp437.h"
#include "editor-shared/editor_colors.h"
#include "runtime/headless.h"
#include "runtime/help.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "screen/cell_colors.h"

namespace orv {
namespace {

std::string cols(int r, int from, int n) {
  return toUtf8(rowText(r).substr(from - 1, n));
}

struct MenuRun {
  std::optional<MenuCode> code;
  bool exhausted = false;
  int beeps = 0;
  std::string before;
  // Alt-key opener, then the script; the menu is left open where the keys run out.
  MenuRun(char alt, const std::string& script) {
    CLRSTD();
    SCRREST(std::string(4000, '\0'));
    MENUINIT();
    MENUBAR(cp437("│ VANTORIX 6 │ F1=Help"));
    before = SCRSAVE();
    setDisplay(HeadlessDisplay::fromScript(script));
    try {
      code = MENUKEY(altKey(alt), clr::Menu);
    } catch (const KeysExhausted&) {
      exhausted = true;
    }
    beeps = headless()->beeps();
  }
};

TEST(Menu, BarText) {
  MenuRun r('z', "");
  EXPECT_EQ(toUtf8(rowText(1)),
            "  Form  Data  Options  Layout" + std::string(27, ' ') + "│ VANTORIX 6 │ F1=Help  ");
  EXPECT_EQ(GETCL(1, 1), (ColorPair{0, 3}));
  EXPECT_EQ(r.code, MenuCode::None);  // Alt-Z: no title begins with Z
  EXPECT_FALSE(r.exhausted);
  EXPECT_EQ(SCRSAVE(), r.before);
  MenuRun notAlt('\0', "");
  EXPECT_EQ(MENUKEY(charKey('a'), clr::Menu), MenuCode::None);
  EXPECT_EQ(MENUKEY(xkey(scan::F1), clr::Menu), MenuCode::None);
}

TEST(Menu, OptionsDropDown) {
  MenuRun r('o', "");
  ASSERT_TRUE(r.exhausted);
  // Title reversed: the blank before it, the title and the blank after (columns 14-22).
  EXPECT_EQ(GETCL(1, 14), (ColorPair{3, 0}));
  EXPECT_EQ(GETCL(1, 22), (ColorPair{3, 0}));
  EXPECT_EQ(GETCL(1, 23), (ColorPair{0, 3}));
  // As wide as "Field Name Overhang" plus 4.
  EXPECT_EQ(cols(2, 14, 24), "╒═════════════════════╕ ");
  EXPECT_EQ(cols(3, 14, 23), "│ Colors ...          │");
  EXPECT_EQ(cols(7, 14, 23), "│ Field Name Overhang │");
  EXPECT_EQ(cols(10, 14, 23), "│ Save Options        │");
  EXPECT_EQ(cols(11, 14, 23), "└═════════════════════┘");
  EXPECT_EQ(GETCL(3, 15), (ColorPair{3, 0}));  // current item in reverse
  EXPECT_EQ(GETCL(3, 36), (ColorPair{0, 3}));
  EXPECT_NE(toUtf8(rowText(25)).find("Press Esc to exit Menu"), std::string::npos);
}

TEST(Menu, MovesBetweenMenus) {
  MenuRun layout('o', "{Right}");
  EXPECT_EQ(cols(3, 23, 12), "│ Lines ... ");
  EXPECT_EQ(GETCL(1, 14), (ColorPair{0, 3}));  // Options painted back by the restore
  MenuRun form('o', "{Right}{Right}");
  EXPECT_EQ(cols(3, 2, 11), "│ Load ... ");
  EXPECT_EQ(cols(3, 23, 3), "   ");
  MenuRun back('f', "{Left}");
  EXPECT_EQ(cols(3, 23, 12), "│ Lines ... ");
  MenuRun f10('l', "{F10}");
  EXPECT_EQ(cols(3, 2, 11), "│ Load ... ");
}

TEST(Menu, ItemChoice) {
  struct Case {
    char alt;
    const char* keys;
    MenuCode code;
    int beeps;
  } cases[] = {
      {'o', "S{Enter}", MenuCode::SaveOptions, 0},   // S moves to Save Options, Enter chooses it
      {'o', "SS{Enter}", MenuCode::SaveOptions, 1},  // no other item begins with S: beep
      {'o', "{A-p}", MenuCode::PrinterCodes, 0},     // Alt-letter chooses at once
      {'o', "{A-c}", MenuCode::Colors, 0},           // the current item's own letter
      {'o', "{A-q}{Esc}", MenuCode::None, 1},
      {'o', "d{Enter}", MenuCode::StyleSheets, 0},
      {'f', "{Up}{Enter}", MenuCode::Quit, 0},  // before the first: the last
      {'f', "{End}{Down}{Enter}", MenuCode::Load, 0},
      {'d', "{PgDn}{Enter}", MenuCode::Totals, 0},
      {'d', "{Down}{Home}{Enter}", MenuCode::DataField, 0},
      {'l', "{F2}{Esc}", MenuCode::None, 1},
      {'l', "{Esc}", MenuCode::None, 0},
      {'l', "t{Enter}", MenuCode::Tabs, 0},
      {'l', "e{Enter}", MenuCode::EraseTabs, 0},
  };
  for (const Case& c : cases) {
    MenuRun r(c.alt, c.keys);
    EXPECT_FALSE(r.exhausted) << c.keys;
    EXPECT_EQ(r.code, c.code) << c.alt << " " << c.keys;
    EXPECT_EQ(r.beeps, c.beeps) << c.alt << " " << c.keys;
    EXPECT_EQ(SCRSAVE(), r.before) << c.keys;
  }
}

TEST(Menu, F1ShowsTheMenuHelpAndStaysOpen) {
  HELPINIT(1, xkey(scan::F1), "/nonexistent/VXHELP");
  MenuRun r('f', "{F1}{dump}{Esc}{Down}{Enter}");
  EXPECT_EQ(r.code, MenuCode::Save);
  EXPECT_EQ(helpState().topic, Topic{3});
  HELPINIT(0, Key(), "");
}

}  // namespace
}  // namespace orv
