/*
 * Tests the sums, the drawing and the dialog for the four line counts of a report page: page,
 * header, footer and lines per record. The counts live in the fixture's state, which the dialog
 * changes while it runs, so a test sets them, feeds a key script and then reads the counts or a
 * screen. Many scripts stop short on purpose: the last recorded wait then shows where the dialog
 * stood when the keys ran out. The final test goes through the overlay's dispatcher instead, which
 * also rebuilds window titles and layout.
 */
#include "overlay2/page_lines.h"

#include "editor-shared/canvas_windows.h"
#include "editor-shared/function_codes.h"
#include "overlay2/vxovl2.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

class Lines : public ScreenTest {
 protected:
  VxState S;
  void SetUp() override {
    ScreenTest::SetUp();
    S.PAGELINES = 66, S.HDRLINES = 6, S.FTRLINES = 6, S.ITEMLINES = 1;
  }
  // Tests that loop over cases call this before each run, because a run cut short leaves its
  // changed counts in S.
  void counts(int page, int hdr, int ftr, int items) {
    S.PAGELINES = page, S.HDRLINES = hdr;
    S.FTRLINES = ftr, S.ITEMLINES = items;
  }
  // Runs the dialog on the current display; nullopt when the keys ran out inside it.
  std::optional<bool> run() {
    // Three results must stay apart: true is a save, false a cancel, nullopt a script that ended
    // inside the dialog. In the last case nothing is restored, so S holds the counts as entered so
    // far.
    try {
      return LINESDLG(S);
    } catch (const KeysExhausted&) {
      return std::nullopt;
    }
  }
  std::optional<bool> play(std::string keys) {
    // The parameter hides the fixture's method of the same name, hence the qualified call.
    ScreenTest::keys(std::move(keys));
    return run();
  }
  // The prompt line of the dialog at a recorded wait.
  static std::string promptAt(const Recorder::Wait& w) { return text(w.screen, 23, 4, 73); }
};

TEST_F(Lines, PageRowsOfTheDrawing) {
  // Each expected triple adds up to 12 rows; with four rule lines that makes the 16 rows of the
  // drawing. For 10/5/4, header and footer each give two rows (7 to 5, 5 to 3), taking the items
  // from 0 to 4. For 66/66/0 the footer is already at one row, so the header gives five (13 to 8)
  // and the items go from -2 to 3.
  const struct {
    int page, hdr, ftr;
    PageRows want;
  } cases[] = {
      {66, 0, 0, {1, 10, 1}},
      {66, 6, 6, {2, 8, 2}},
      {10, 5, 4, {5, 4, 3}},   // 7/0/5, lowered twice
      {66, 66, 0, {8, 3, 1}},  // 13/-2/1: only the header can give rows
  };
  for (const auto& c : cases) {
    PageRows r = PAGEROWS(c.page, c.hdr, c.ftr);
    EXPECT_EQ(r.header, c.want.header) << c.page << "/" << c.hdr << "/" << c.ftr;
    EXPECT_EQ(r.items, c.want.items) << c.page << "/" << c.hdr << "/" << c.ftr;
    EXPECT_EQ(r.footer, c.want.footer) << c.page << "/" << c.hdr << "/" << c.ftr;
  }
  EXPECT_EQ(RECSPERPAGE(66, 0, 0, 1), 66);
  // 66 - 6 - 6 leaves 54 lines; 54 / 5 is cut to 10 whole records.
  EXPECT_EQ(RECSPERPAGE(66, 6, 6, 5), 10);
  // Zero lines per record must give 0 records, not a division by zero.
  EXPECT_EQ(RECSPERPAGE(66, 6, 6, 0), 0);
}

TEST_F(Lines, DrawingOfAPageOfRecordsOnly) {
  counts(66, 0, 0, 1);
  PAGEDRAW(S);
  const std::vector<std::string> want = {
      "┌───────────────────────┐", "│ Header = 0 lines      │", "├───────────────────────┤",
      "│ Line items            │", "│  1 line per record    │", "│  66 records per page  │",
      "│                       │", "│                       │", "│                       │",
      "│                       │", "│                       │", "│                       │",
      "│                       │", "├───────────────────────┤", "│ Footer = 0 lines      │",
      "└───────────────────────┘",
  };
  for (int i = 0; i < 16; ++i) EXPECT_EQ(text(5 + i, 6, 25), want[static_cast<size_t>(i)]) << 5 + i;
  EXPECT_EQ(text(13, 32, 8), "66 lines");
  // 66 lines at six to the inch are 11.0 inches. The trailing blanks are compared too, so remains
  // of a longer text would show.
  EXPECT_EQ(text(8, 48, 20), "(11.0 inches)       ");
  EXPECT_EQ(text(11, 48, 20), "(  .0 inch)         ");
}

TEST_F(Lines, ScreenOfTheDialog) {
  // Four different counts, so a value drawn in the wrong field is noticed.
  counts(66, 10, 4, 2);
  Recorder& rec = record("");
  EXPECT_FALSE(run().has_value());
  const ScreenState& s = rec.waits.at(0).screen;
  EXPECT_EQ(text(s, 3, 3, 75),
            "╔══════════════════════════╡ Report Layout: Lines ╞═══════════════════════╗");
  EXPECT_EQ(text(s, 4, 3, 75), "║" + std::string(73, ' ') + "║");
  EXPECT_EQ(text(s, 7, 44, 34), "║  Lines per page:       66  ║   ║");
  EXPECT_EQ(text(s, 10, 44, 34), "║  Lines in Header:      10  ║   ║");
  EXPECT_EQ(text(s, 13, 31, 47), " 66 lines    ║  Lines in Footer:       4  ║   ║");
  EXPECT_EQ(text(s, 18, 44, 34), "║    Lines per record:    2  ║   ║");
  EXPECT_EQ(text(s, 20, 3, 75),
            "║  └───────────────────────┘  ─────      ╚════════════════════════════╝   ║");
  EXPECT_EQ(text(s, 22, 3, 75),
            "╠═════════════════════════════════════════════════════════════════════════╣");
  EXPECT_EQ(text(s, 24, 3, 75),
            "╚═════════════════════════════════════════════════════════════════════════╝");
  EXPECT_NE(
      promptAt(rec.waits[0]).find("Please enter number of lines per page (Range: 1-66) │ Esc=Done"),
      std::string::npos);
  EXPECT_EQ(s.curRow, 7);
}

// Out-of-range values are refused with their message; the field is entered again showing the
// refused value, which is what the count holds.
TEST_F(Lines, RefusedValues) {
  // Each limit is what the counts before it leave: header up to 66, footer 66 - 6 = 60, lines per
  // record 66 - 6 - 6 = 54. The scripts leave the field by Enter, Esc and Up, since the check
  // applies to each of these.
  const struct {
    const char* keys;  // typed in the field
    int field;         // 1..4
    const char* message;
    int stored;
  } cases[] = {
      {"0{Enter}", 1, "Lines per page must be in range 1 through 66.", 0},
      {"67{Enter}", 1, "Lines per page must be in range 1 through 66.", 67},
      {"5-{Enter}", 1, "Lines per page must be in range 1 through 66.", -5},
      {"67{Esc}", 2, "Header may be a maximum of 66 line(s).", 67},
      {"61{Up}", 3, "Footer may be a maximum of 60 line(s).", 61},
      {"60{Enter}", 4, "Lines per record may be a maximum of 54 line(s).", 60},
  };
  const int fieldRow[] = {0, 7, 10, 13, 18};
  for (const auto& c : cases) {
    counts(66, 6, 6, 1);
    std::string keys;
    for (int f = 1; f < c.field; ++f) keys += "{Enter}";
    Recorder& rec = record(keys + c.keys + "{Esc}");
    EXPECT_FALSE(run().has_value());
    ASSERT_GE(rec.waits.size(), 2u);
    // The closing Esc of the script answers the message, so the message is the last wait but one
    // and the re-entered field is the last.
    const Recorder::Wait& message = rec.waits[rec.waits.size() - 2];
    const Recorder::Wait& again = rec.waits.back();
    EXPECT_TRUE(shows(message.screen, c.message)) << c.keys;
    EXPECT_EQ(again.screen.curRow, fieldRow[c.field]) << c.keys;
    // Slot 0 is filler so that the field number can be the index. From here to the end of the loop
    // body this array hides the fixture's counts().
    const int counts[] = {0, S.PAGELINES, S.HDRLINES, S.FTRLINES, S.ITEMLINES};
    EXPECT_EQ(counts[c.field], c.stored) << c.keys;
  }
}

// A larger count that no longer fits clears the counts after it.
TEST_F(Lines, CountsThatNoLongerFitAreCleared) {
  // The total decides, starting from 66/10/10/5. A page of 20 is less than 10 + 10 + 5 = 25, so
  // even the header, which would fit alone, is cleared. A footer of 52 makes 10 + 52 + 5 = 67, one
  // too many; 51 makes exactly 66 and clears nothing.
  const struct {
    const char* keys;
    int page, hdr, ftr, items;
  } cases[] = {
      {"20{Enter}", 20, 0, 0, 0},
      {"{Enter}60{Enter}", 66, 60, 0, 0},
      {"{Enter}{Enter}52{Enter}", 66, 10, 52, 0},
      {"{Enter}{Enter}51{Enter}", 66, 10, 51, 5},  // still fits
  };
  for (const auto& c : cases) {
    counts(66, 10, 10, 5);
    EXPECT_FALSE(play(c.keys).has_value());
    EXPECT_EQ(S.PAGELINES, c.page) << c.keys;
    EXPECT_EQ(S.HDRLINES, c.hdr) << c.keys;
    EXPECT_EQ(S.FTRLINES, c.ftr) << c.keys;
    EXPECT_EQ(S.ITEMLINES, c.items) << c.keys;
  }
  // The cleared counts are on the screen and in the drawing.
  counts(66, 10, 10, 5);
  EXPECT_FALSE(play("20{Enter}").has_value());
  EXPECT_EQ(text(10, 44, 34), "║  Lines in Header:       0  ║   ║");
  EXPECT_EQ(text(6, 6, 25), "│ Header = 0 lines      │");
}

TEST_F(Lines, FieldOrder) {
  // Up on the first field stays there, and Enter on the last wraps round to the first.
  const struct {
    const char* keys;
    int row;  // of the field entered last
  } cases[] = {
      {"{Up}", 7},
      {"{Enter}{Up}", 7},
      {"{Enter}{Enter}{Enter}{Left}", 13},
      {"{Enter}{Enter}{Enter}{Enter}", 7},
      {"{Down}{Right}{Enter}", 18},
  };
  for (const auto& c : cases) {
    counts(66, 6, 6, 1);
    Recorder& rec = record(c.keys);
    EXPECT_FALSE(run().has_value());
    EXPECT_EQ(rec.waits.back().screen.curRow, c.row) << c.keys;
  }
}

TEST_F(Lines, SaveAndCancel) {
  // Several accepted fields, then Cancel: the counts as they were.
  counts(66, 6, 6, 1);
  // Comparing with false also proves that the dialog ended: nullopt is not equal to false. Esc
  // accepts the 4 and opens the save choice, where Down moves to Cancel.
  EXPECT_EQ(play("30{Enter}2{Enter}3{Enter}4{Esc}{Down}{Enter}"), false);
  EXPECT_EQ(S.PAGELINES, 66);
  EXPECT_EQ(S.HDRLINES, 6);
  EXPECT_EQ(S.FTRLINES, 6);
  EXPECT_EQ(S.ITEMLINES, 1);
  // Save keeps them.
  EXPECT_EQ(play("30{Enter}2{Enter}3{Enter}4{Esc}{Enter}"), true);
  EXPECT_EQ(S.PAGELINES, 30);
  EXPECT_EQ(S.HDRLINES, 2);
  EXPECT_EQ(S.FTRLINES, 3);
  EXPECT_EQ(S.ITEMLINES, 4);
  // Esc in the choice goes back to lines per page.
  Recorder& rec = record("{Esc}{Esc}");
  EXPECT_FALSE(run().has_value());
  EXPECT_EQ(rec.waits.back().screen.curRow, 7);
  // No lines at all cannot be saved.
  counts(66, 6, 6, 1);
  // Zero is accepted in each field by itself; the refusal comes at the save, and closing its
  // message leads back to lines per page.
  Recorder& none = record("{Enter}0{Enter}0{Enter}0{Esc}{Enter}{Esc}");
  EXPECT_FALSE(run().has_value());
  ASSERT_GE(none.waits.size(), 2u);
  EXPECT_TRUE(shows(none.waits[none.waits.size() - 2].screen,
                    "No lines are defined. At least one window must have"));
  EXPECT_EQ(none.waits.back().screen.curRow, 7);
}

// The program's Lines function: a saved change rebuilds titles and layout and marks the page
// changed; a cancelled one leaves all of it alone.
TEST_F(Lines, FunctionOfTheProgram) {
  counts(66, 6, 6, 1);
  S.RESWIN = 1, S.FUNC = funcValue(OverlayFunc::Lines), S.CURWIN = 2;
  // Titles and layout are derived from the counts, so they are built once here to give the
  // cancelled run something to leave unchanged.
  WINTITLES(S);
  WINLAYOUT(S);
  keys("{Enter}2{Enter}{Esc}{Down}{Enter}");
  OVL2FUNC(S);
  EXPECT_EQ(S.WDESC[1], "Header = 6 lines");
  EXPECT_EQ(S.WINLEN[1], 6);
  // Has to be checked before the second run, which sets the mark to -1.
  EXPECT_EQ(S.DIRTY, 0);
  keys("{Enter}2{Enter}{Esc}{Enter}");
  OVL2FUNC(S);
  EXPECT_EQ(S.WDESC[1], "Header = 2 lines");
  EXPECT_EQ(S.WINLEN[1], 2);
  EXPECT_EQ(S.WINROW[2], 7);
  EXPECT_EQ(S.DIRTY, -1);
  EXPECT_EQ(S.CURWIN, 2);
  // Another code does nothing.
  S.FUNC = funcValue(OverlayFunc::CombineFields);
  // With no keys to read, a dialog opened by mistake would throw and fail the test.
  keys("");
  OVL2FUNC(S);
  EXPECT_EQ(S.HDRLINES, 2);
}

}  // namespace
}  // namespace orv
