#include "screen/prompt_lines.h"

#include "fixture.h"
#include "screen/color_schemes.h"
#include "screen/dialog_box.h"
#include "screen/status_line.h"

namespace orv {
namespace {

using Prompt = ScreenTest;

TEST(Prmttext, Markup) {
  struct Case {
    const char* source;
    const char* display;  // UTF-8
  } cases[] = {
      {"T=Text|D=Data|Home, Ins, Del, ~U, ~D|Esc=Done",
       "T=Text │ D=Data │ Home, Ins, Del, ↑, ↓ │ Esc=Done"},
      {"~L~R~H~V", "←→↔↕"},
      {"a~", "a"},
      {"~", ""},
      {"~u~x~~", "~u~x~~"},
      {"~~U", "~~U"},
      {"", ""},
      {"||", " │  │ "},
  };
  for (const Case& c : cases) EXPECT_EQ(toUtf8(PRMTTEXT(c.source)), c.display) << c.source;
}

TEST_F(Prompt, CentredReversedOnTheBoxPromptLine) {
  COLORS(15, 1);
  DRAWWIN(3, 3, 4, 54, "Save Form");
  COLORS(2, 2);
  PROMPT(3, 3, "Esc=Continue");
  // Prompt width 49 from column 5; " Esc=Continue " is 14 long, offset 18.
  const unsigned char normal = attrOf(7, 1), reversed = attrOf(1, 7);
  EXPECT_EQ(text(9, 3, 54),
            "║" + std::string(19, ' ') + " Esc=Continue " + std::string(19, ' ') + "║");
  for (int c = 5; c <= 22; ++c) EXPECT_EQ(cellAt(9, c).attr, normal) << c;
  for (int c = 23; c <= 36; ++c) EXPECT_EQ(cellAt(9, c).attr, reversed) << c;
  for (int c = 37; c <= 53; ++c) EXPECT_EQ(cellAt(9, c).attr, normal) << c;
  EXPECT_EQ(cellAt(9, 54).attr, attrOf(15, 1));
  EXPECT_EQ(screen().attr, reversed);
}

TEST_F(Prompt, LengthsAroundTheCut) {
  // Box at column 3, 20 wide: right corner in column 22, prompt width 15 from column 5.
  struct Case {
    int len;            // caller's text length
    int at;             // first column written
    std::string shown;  // what lands there
  };
  const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const Case cases[] = {
      {13, 6, " " + abc.substr(0, 13) + " "},          // fills the width: offset 1
      {15, 5, " " + abc.substr(0, 15) + " "},          // two over: offset 0, not cut
      {16, 5, ">" + (" " + abc).substr(0, 13) + "<"},  // three over: cut to the width
      {24, 5, ">" + (" " + abc).substr(0, 13) + "<"},
  };
  for (const Case& c : cases) {
    screen() = ScreenState{};
    DRAWWIN(3, 3, 0, 20, "T");
    PROMPT(3, 3, abc.substr(0, static_cast<size_t>(c.len)));
    EXPECT_EQ(text(5, c.at, static_cast<int>(c.shown.size())), c.shown) << c.len;
    EXPECT_EQ(text(5, 3, 2), "║ ") << c.len;
  }
}

TEST_F(Prompt, EmptyTextOnlyClears) {
  DRAWWIN(3, 3, 0, 20, "T");
  PRINTAT(5, 4, std::string(18, 'z'));
  PROMPT(3, 3, "");
  EXPECT_EQ(text(5, 3, 20), "║z" + std::string(15, ' ') + "zz║");
}

TEST_F(Prompt, StatusLineKeepsItsOwnColours) {
  PUTCLR(2, 15, 9);
  STATLINE();
  EXPECT_EQ(text(25, 1, 80), repeat("▒", 80));
  EXPECT_EQ(cellAt(25, 1).attr, attrOf(15, 9));
  PROMPT(25, 1, "F1=Help|Esc=Done");
  const std::string t = "F1=Help │ Esc=Done";
  EXPECT_EQ(text(25, 1, 80), std::string(31, ' ') + t + std::string(31, ' '));
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(cellAt(25, c).attr, attrOf(7, 1)) << c;
}

TEST_F(Prompt, NoBoxBottomDrawsNothing) {
  const std::string before = SCRSAVE();
  PROMPT(3, 3, "Esc=Done");
  EXPECT_EQ(SCRSAVE(), before);

  PRINTAT(8, 3, cp437("╚══════════"));  // a bottom-left corner but no right one
  const std::string half = SCRSAVE();
  PROMPT(3, 3, "Esc=Done");
  EXPECT_EQ(SCRSAVE(), half);

  PRINTAT(8, 12, cp437("┘"));  // now found: prompt width 5 from column 5
  PROMPT(3, 3, "ab");
  EXPECT_EQ(text(7, 5, 5), "  ab ");
}

TEST_F(Prompt, SingleLineCornersCount) {
  PRINTAT(6, 10, cp437("└"));
  PRINTAT(6, 15, cp437("┘"));  // prompt width 1
  PROMPT(4, 10, "x");
  EXPECT_EQ(text(5, 11, 4), "  x ");  // two over the width: not cut
  PRINTAT(6, 14, cp437("┘"));         // prompt width 0: nothing
  const std::string before = SCRSAVE();
  PROMPT(4, 10, "y");
  EXPECT_EQ(SCRSAVE(), before);
}

TEST_F(Prompt, ProwAdvancesTheRow) {
  COLORS(4, 2);
  int row = 7;
  PROW(row, 9, "hi");
  EXPECT_EQ(row, 8);
  EXPECT_EQ(text(7, 9, 2), "hi");
  EXPECT_EQ(cellAt(7, 10).attr, attrOf(4, 2));
}

}  // namespace
}  // namespace orv
