#include "overlay3/print_attributes.h"

#include <gtest/gtest.h>

#include "editor-shared/editor_colors.h"
#include "screen/color_schemes.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

// A form whose windows print with codes 2 (COMPRESSED), 13 (BOLD ELITE) and 5 (an unsupported
// pitch), two tags loaded and no page break.
struct PrintAttr : ScreenTest {
  VxState S;
  void SetUp() override {
    ScreenTest::SetUp();
    CLRSTD();
    S = VxState{};
    S.WPRINT[1] = 2, S.WPRINT[2] = 13, S.WPRINT[3] = 5;
    S.WTAG[1] = "Body Text", S.WTAG[2] = "Heading", S.WTAG[3] = "";
    S.TAGLIST[1] = "Body Text", S.TAGLIST[2] = "Heading";
    S.PRTOPT = "\x02";
  }
  // The dialog over the keys; they must finish it.
  void run(const std::string& script) {
    keys(script);
    ASSERT_NO_THROW(PRINTATTR(S)) << script;
  }
};

constexpr const char* kSave = "{Enter}";
constexpr const char* kCancel = "{Down}{Enter}";

TEST_F(PrintAttr, EveryFieldInOrderThenSaveOrCancel) {
  // Pitch, attribute and tag of the header one item on; the rest accepted as shown; page break
  // on its first item.
  const std::string fields =
      "{F8}{Enter}{F8}{Enter}{F8}{Enter}" + repeat("{Enter}", 6) + "{Home}{Enter}";
  run(fields + kSave);
  EXPECT_EQ(S.WPRINT[1], 13);  // COMPRESSED -> WIDE is 3, then BOLD
  EXPECT_EQ(S.WTAG[1], "Heading");
  EXPECT_EQ(S.WPRINT[2], 13);
  EXPECT_EQ(S.WPRINT[3], 0);  // the unsupported pitch is corrected by leaving its field
  EXPECT_EQ(S.WTAG[3], "Body Text");
  EXPECT_EQ(S.PRTOPT, "\x01");
  EXPECT_EQ(S.DIRTY, -1);

  SetUp();
  run(fields + kCancel);
  EXPECT_EQ(S.WPRINT[1], 2);
  EXPECT_EQ(S.WPRINT[3], 5);
  EXPECT_EQ(S.WTAG[1], "Body Text");
  EXPECT_EQ(S.WTAG[3], "");
  EXPECT_EQ(S.PRTOPT, "\x02");
  EXPECT_EQ(S.DIRTY, 0);
}

TEST_F(PrintAttr, EscInTheFirstFieldAsksAtOnceAndCancelUndoesThePicker) {
  S.WPRINT[1] = 5;
  run(std::string("{Esc}") + kCancel);
  EXPECT_EQ(S.WPRINT[1], 5);  // the picker had made it 0
  EXPECT_EQ(S.DIRTY, 0);
  // Esc at the question goes back to the first field.
  run(std::string("{Esc}{Esc}{F8}{Esc}") + kSave);
  EXPECT_EQ(S.WPRINT[1], 1);
}

TEST_F(PrintAttr, UpGoesToThePreviousFieldAndStaysOnTheFirst) {
  // Up in the header pitch stays there; Up in the line-item pitch goes to the header tag.
  run(std::string("{Up}{F8}{Enter}{Enter}{Enter}{Up}{F8}{Esc}") + kSave);
  EXPECT_EQ(S.WPRINT[1], 3);
  EXPECT_EQ(S.WTAG[1], "Heading");
  // Up from the page break goes back to the footer tag.
  run(repeat("{Enter}", 9) + "{Up}{F8}{Esc}" + kSave);
  EXPECT_EQ(S.WTAG[3], "Heading");
}

TEST_F(PrintAttr, FooterAttributeKeepsThePitch) {
  S.WPRINT[3] = 2;
  run(repeat("{Enter}", 7) + "{F8}{Esc}" + kSave);
  EXPECT_EQ(S.WPRINT[3], 12);
}

TEST_F(PrintAttr, PageBreakWithNeitherCodeShowsBlanksAndStartsOnYes) {
  S.PRTOPT = "";
  Recorder& rec = record(repeat("{Enter}", 9) + "{Enter}" + kSave);
  PRINTATTR(S);
  EXPECT_EQ(text(rec.waits[0].screen, 22, 3, 76),
            "║│ Send page break?                                                       │║");
  EXPECT_EQ(S.PRTOPT, "\x01");
}

// The pickers show 10 or 15 columns of a value drawn in 20 or 30: nothing of the longer value
// stays beside what they show, and a long tag is shown whole again when its field is left.
TEST_F(PrintAttr, NoLeftoversOfLongerValues) {
  S.TAGLIST[2] = "Heading with a long name";  // the line-item tag "Heading" starts on it
  Recorder& rec = record(repeat("{Enter}", 6) + "{Enter}{Esc}" + kCancel);
  PRINTATTR(S);
  // Waits: fields 1-8, then the question.
  ASSERT_EQ(rec.waits.size(), 10u);
  EXPECT_EQ(text(rec.waits[6].screen, 19, 22, 24),
            "   PICA" + std::string(17, ' '));  // UNSUPPORTED before
  EXPECT_EQ(text(rec.waits[7].screen, 19, 22, 24), "   PICA" + std::string(17, ' '));
  EXPECT_EQ(text(rec.waits[6].screen, 15, 22, 34),
            "   Heading with a long name" + std::string(7, ' '));
  EXPECT_EQ(cell(rec.waits[7].screen, 19, 30).attr, attrOf([] { SETCLR(clr::Menu); }));
}

TEST_F(PrintAttr, TheScreen) {
  S.WPRINT[3] = 123;  // only the last two digits count
  S.WTAG[2] = "A tag name longer than thirty characters";
  Recorder& rec = record(std::string("{Esc}") + kCancel);
  PRINTATTR(S);
  const ScreenState& shown = rec.waits[0].screen;
  const char* rows[] = {
      "╔═══════════════════════════╡ Print Attributes ╞═══════════════════════════╗",
      "╟┬────────────────────────────────────────────────────────────────────────┬╢",
      "║│ Header Text:                                                           │║",
      "║│ ───────────                                                            │║",
      "║│ Print pitch:       COMPRESSED                                          │║",
      "║│ Print attribute:   NORMAL                                              │║",
      "║│ Paragraph tag:     Body Text                                           │║",
      "╟┼────────────────────────────────────────────────────────────────────────┼╢",
      "║│ Line Item Text:                                                        │║",
      "║│ ──────────────                                                         │║",
      "║│ Print pitch:       WIDE                                                │║",
      "║│ Print attribute:   BOLD                                                │║",
      "║│ Paragraph tag:     A tag name longer than thirty                       │║",
      "╟┼────────────────────────────────────────────────────────────────────────┼╢",
      "║│ Footer Text:                                                           │║",
      "║│ ───────────                                                            │║",
      "║│ Print pitch:       WIDE                                                │║",
      "║│ Print attribute:   UNDERLINE                                           │║",
      "║│ Paragraph tag:                                                         │║",
      "║│ Send page break?   No                                                  │║",
      "╟┴────────────────────────────────────────────────────────────────────────┴╢",
  };
  // Row 7 holds the pitch field as the picker shows it; the others are as drawn.
  for (int r = 3; r <= 23; ++r) {
    if (r == 7) continue;
    EXPECT_EQ(text(shown, r, 3, 76), rows[r - 3]) << "row " << r;
  }
  EXPECT_EQ(text(shown, 7, 3, 22), "║│ Print pitch:       ");
  EXPECT_NE(text(shown, 24, 3, 76).find("Select Pitch"), std::string::npos);
  EXPECT_EQ(text(shown, 25, 3, 76), "╚" + repeat("═", 74) + "╝");
  EXPECT_EQ(cell(shown, 5, 10).attr, attrOf([] { SETCLR(clr::Menu); }));
}

}  // namespace
}  // namespace orv
