#include "overlay1/set_colors.h"
#include "base/pad.h"

#include <array>

#include "editor-shared/editor_colors.h"
#include "screen/color_schemes.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

struct Colors : ScreenTest {
  void SetUp() override {
    ScreenTest::SetUp();
    CLRSTD();
  }
  static std::array<ColorPair, 14> schemes() {
    std::array<ColorPair, 14> s{};
    for (int n = 1; n <= 13; ++n) s[n] = GETCLR(n);
    return s;
  }
  // The screen row on which the colour screen shows its arrow, 0 when none.
  static int arrowRow(const ScreenState& s) {
    for (int r = 5; r <= 21; ++r)
      if (text(s, r, 27, 2) == "->") return r;
    return 0;
  }
};

TEST_F(Colors, Names) {
  const std::pair<int, const char*> cases[] = {
      {0, "Black"},          {6, "Brown"},  {7, "Light Gray"},       {8, "Dark Gray"},
      {13, "Light Magenta"}, {15, "White"}, {16, "** undefined **"}, {-1, "** undefined **"}};
  for (auto [n, name] : cases) EXPECT_EQ(CLRNAME(n), name) << n;
}

TEST_F(Colors, ScreenLayoutAndSamples) {
  PUTCLR(3, 8, 2);
  Recorder& rec = record("{Esc}{Enter}");
  COLOREDIT();
  ASSERT_GE(rec.waits.size(), 1u);
  const ScreenState& s = rec.waits[0].screen;
  EXPECT_EQ(text(s, 3, 3, 75),
            "╔══════════════════════════╡ Options: Set Colors ╞════════════════════════╗");
  EXPECT_EQ(text(s, 4, 3, 75), "║" + std::string(73, ' ') + "║");
  EXPECT_EQ(text(s, 23, 3, 75), "╟" + repeat("─", 73) + "╢");
  EXPECT_EQ(text(s, 25, 3, 75), "╚" + repeat("═", 73) + "╝");
  EXPECT_NE(text(s, 24, 3, 75).find("Esc=Done │ Enter=Change color │ ↑=Cursor up │ ↓=Cursor down"),
            std::string::npos);
  // Labels end before the arrow column; names at 30, samples at 62 in their own scheme.
  EXPECT_EQ(text(s, 5, 3, 75),
            "║         Active title: -> Black         on Green             Sample      ║");
  EXPECT_EQ(text(s, 10, 11, 15), "Inactive title:");
  EXPECT_EQ(text(s, 10, 30, 44),
            PADR("Dark Gray", 13) + " on " + PADR("Green", 13) + "  ░░ Sample ░░");
  EXPECT_EQ(text(s, 20, 10, 16), "Resource window:");
  const std::pair<int, int> rowScheme[] = {{5, 1},  {6, 2},   {7, 10},  {8, 11}, {10, 3},
                                           {11, 4}, {12, 12}, {13, 13}, {15, 6}, {17, 7},
                                           {18, 8}, {20, 5},  {21, 9}};
  for (auto [row, scheme] : rowScheme) {
    ColorPair p = GETCLR(scheme);
    EXPECT_EQ(cell(s, row, 62).attr, attrOf(p.fg, p.bg)) << row;
    EXPECT_EQ(cell(s, row, 73).attr, attrOf(p.fg, p.bg)) << row;
    EXPECT_EQ(cell(s, row, 30).attr, attrOf(0, 7)) << row;
  }
  EXPECT_EQ(cell(s, 5, 27).attr, attrOf(23, 0));
  EXPECT_EQ(text(s, 10, 62, 12), "░░ Sample ░░");
}

TEST_F(Colors, CursorStopsAtBothEnds) {
  std::string keys = "{Up}";
  for (int i = 0; i < 13; ++i) keys += "{Down}";
  Recorder& rec = record(keys + "x{Esc}{Enter}");
  COLOREDIT();
  ASSERT_GE(rec.waits.size(), 16u);
  EXPECT_EQ(arrowRow(rec.waits[1].screen), 5);  // Up on the first line
  EXPECT_EQ(arrowRow(rec.waits[2].screen), 6);
  EXPECT_EQ(arrowRow(rec.waits[13].screen), 21);            // the last line
  EXPECT_EQ(arrowRow(rec.waits[14].screen), 21);            // Down on it
  EXPECT_EQ(rec.waits[15].beeps, rec.waits[14].beeps + 1);  // any other key beeps
  EXPECT_EQ(arrowRow(rec.waits[15].screen), 21);
}

TEST_F(Colors, EnterPicksAndSaveKeeps) {
  // Line 3 is scheme 10; in the picker Down moves the foreground from Blue to Green.
  Recorder& rec = record("{Down}{Down}{Enter}{Down}{Enter}{Esc}{Enter}");
  COLOREDIT();
  EXPECT_EQ(GETCLR(10), (ColorPair{2, 5}));
  // The sample line shows the new pair at once.
  ASSERT_GE(rec.waits.size(), 6u);
  const ScreenState& after = rec.waits[5].screen;
  EXPECT_EQ(text(after, 7, 30, 30), "Green         on Magenta      ");
  EXPECT_EQ(cell(after, 7, 62).attr, attrOf(2, 5));
}

TEST_F(Colors, CancelBringsBackEverySchemeEvenEditedTwice) {
  const auto before = schemes();
  // Line 1 twice (foreground, then background), line 2 once.
  const std::string edits =
      "{Enter}{Down}{Enter}{Enter}{Right}{Down}{Enter}{Down}{Enter}{End}{Enter}{Esc}";
  record(edits + "{Enter}");
  COLOREDIT();
  EXPECT_EQ(GETCLR(1), (ColorPair{1, 3}));
  EXPECT_EQ(GETCLR(2), (ColorPair{15, 7}));
  for (int n = 1; n <= 13; ++n) PUTCLR(n, before[n].fg, before[n].bg);
  record(edits + "{Down}{Enter}");
  COLOREDIT();
  EXPECT_EQ(schemes(), before);
}

TEST_F(Colors, EscInTheSaveListGoesBackToTheFirstLine) {
  Recorder& rec = record("{Down}{Down}{Esc}{Esc}{Down}{Enter}{Up}{Enter}{Esc}{Enter}");
  COLOREDIT();
  // Waits: 3 keys on the screen, the list, then the screen again with the arrow on line 1.
  ASSERT_GE(rec.waits.size(), 5u);
  EXPECT_NE(text(rec.waits[3].screen, 19, 30, 40).find("Save changes"), std::string::npos);
  EXPECT_EQ(arrowRow(rec.waits[4].screen), 5);
  EXPECT_EQ(text(rec.waits[4].screen, 19, 30, 14), std::string(14, ' '));  // the list is gone
  EXPECT_EQ(text(rec.waits[4].screen, 20, 30, 21), "Light Gray    on Blue");
  // Line 2 (scheme 2) was edited after coming back: foreground Black -> White.
  EXPECT_EQ(GETCLR(2), (ColorPair{15, 7}));
}

struct Picker : Colors {
  // Runs the picker from (fg, bg) with keys; the pair it hands back.
  ColorPair pick(const std::string& keys, int fg, int bg) {
    keys_ = &record(keys);
    CLRPICK("Active title", 1, fg, bg, 4, 14, 0);
    return {fg, bg};
  }
  Recorder* keys_ = nullptr;
};

TEST_F(Picker, HotLettersStepThroughTheirEntries) {
  // L in the foreground column: the light colours and round again.
  const int light[] = {7, 9, 10, 11, 12, 13, 7};
  std::string keys;
  for (int i = 0; i < 7; ++i) {
    keys += "L";
    EXPECT_EQ(pick(keys + "{Enter}", 0, 0).fg, light[i]) << i + 1 << " times";
  }
  // B in the background column: Black, Blue, Brown; lower case counts as upper.
  EXPECT_EQ(pick("{Right}b{Enter}", 0, 0), (ColorPair{0, 1}));
  EXPECT_EQ(pick("{Right}bb{Enter}", 0, 0), (ColorPair{0, 6}));
  EXPECT_EQ(pick("{Right}bbb{Enter}", 0, 0), (ColorPair{0, 0}));
  // G on Green: no other entry begins with G.
  EXPECT_EQ(pick("G{Enter}", 2, 0), (ColorPair{2, 0}));
  EXPECT_EQ(keys_->beeps, 1);
}

TEST_F(Picker, MovesWrapAndEscKeepsTheOldPair) {
  const struct {
    const char* keys;
    ColorPair want;
  } cases[] = {
      {"{Up}{Enter}", {4, 3}},
      {"{Home}{Up}{Enter}", {15, 3}},
      {"{End}{Down}{Enter}", {0, 3}},
      {"{Home}{Enter}", {0, 3}},
      {"{Right}{Up}{Up}{Up}{Up}{Enter}", {5, 7}},
      {"{Right}{End}{Down}{Enter}", {5, 0}},
      {"{Right}{Left}{Down}{Enter}", {6, 3}},
      {"{Down}{Right}{Down}{Esc}", {5, 3}},
      {"{F5}{Enter}", {5, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(pick(c.keys, 5, 3), c.want) << c.keys;
}

TEST_F(Picker, FrameHighlightAndSample) {
  const std::string before = SCRSAVE();
  pick("{Right}{Down}{Enter}", 3, 1);
  EXPECT_EQ(SCRSAVE(), before);  // the screen comes back
  ASSERT_EQ(keys_->waits.size(), 3u);
  const ScreenState& s = keys_->waits[0].screen;
  EXPECT_EQ(text(s, 1, 1, 32), "╔════════╡Active title╞════════╗");
  EXPECT_EQ(cell(s, 1, 1).attr, attrOf(0, 4));
  EXPECT_EQ(text(s, 3, 2, 30), " Foreground      Background   ");
  EXPECT_EQ(text(s, 8, 2, 30), " Cyan          │ Cyan         ");
  EXPECT_EQ(text(s, 13, 2, 30), " Dark Gray     ├──────────────");
  EXPECT_EQ(text(s, 15, 18, 14), "    Sample    ");
  EXPECT_EQ(text(s, 22, 2, 30), " <↑>,<↓>=Select Color         ");
  EXPECT_EQ(text(s, 25, 1, 32), "╚" + repeat("═", 30) + "╝");
  const unsigned char normal = attrOf(14, 0), lit = attrOf(0, 14);
  EXPECT_EQ(cell(s, 8, 2).attr, lit);  // foreground Cyan
  EXPECT_EQ(cell(s, 8, 16).attr, lit);
  EXPECT_EQ(cell(s, 8, 17).attr, normal);
  EXPECT_EQ(cell(s, 6, 18).attr, lit);  // background Blue
  EXPECT_EQ(cell(s, 3, 2).attr, lit);   // the active column's header
  EXPECT_EQ(cell(s, 3, 18).attr, normal);
  EXPECT_EQ(cell(s, 15, 18).attr, attrOf(3, 1));
  // Right swaps the headers; Down moves the background to Green.
  const ScreenState& moved = keys_->waits[2].screen;
  EXPECT_EQ(cell(moved, 3, 2).attr, normal);
  EXPECT_EQ(cell(moved, 3, 18).attr, lit);
  EXPECT_EQ(cell(moved, 6, 18).attr, normal);
  EXPECT_EQ(cell(moved, 7, 18).attr, lit);
  EXPECT_EQ(cell(moved, 15, 18).attr, attrOf(3, 2));
}

TEST_F(Picker, LongTitleIsCutAndStaysInTheFrame) {
  int fg = 1, bg = 2;
  Recorder& rec = record("{Esc}");
  CLRPICK("A title much longer than twenty-five", 40, fg, bg, 4, 14, 0);
  const ScreenState& s = rec.waits[0].screen;
  EXPECT_EQ(text(s, 1, 40, 32), "╔══╡A title much longer than ╞═╗");
}

}  // namespace
}  // namespace orv
