/*
 * Draws boxes with DRAWWIN and reads the screen cells back to check borders, title, sections and
 * shadow, then checks that GETCL splits a cell's attribute into its colours. The signs of row and
 * column choose the layout: a title or a negative row adds a prompt section below the text, while
 * a negative column puts the title on a line of its own instead. The shadow lies one column left
 * and one row below the box and changes attributes only, where the screen has room.
 */
#include "screen/dialog_box.h"

#include "fixture.h"
#include "screen/cell_colors.h"

namespace orv {
namespace {

using Win = ScreenTest;

// Fills the screen with 'x' in grey on black, so shadows show as attribute changes only.
void backdrop() {
  COLORS(7, 0);
  for (int r = 1; r <= kRows; ++r) PRINTAT(r, 1, std::string(kCols, 'x'));
}

// Four text lines from row 3 put the divider on row 8, the prompt on 9, the bottom border on 10
// and the shadow on 11. The shadow covers columns 2 to 55, the box's 3 to 56 moved left by one.
TEST_F(Win, TitledBoxWithPromptSectionAndShadow) {
  backdrop();
  COLORS(15, 1);
  DRAWWIN(3, 3, 4, 54, "Save Form");
  // attrOf puts the current attribute back, so these calls do not disturb the check that DRAWWIN
  // left the caller's colours in force.
  const unsigned char box = attrOf(15, 1), shadow = attrOf(SHADCOLR), plain = attrOf(7, 0);
  EXPECT_EQ(screen().attr, box);

  EXPECT_EQ(text(3, 3, 54), "╔ Save Form " + repeat("═", 41) + "╗");
  for (int r : {4, 5, 6, 7, 9}) EXPECT_EQ(text(r, 3, 54), "║" + std::string(52, ' ') + "║") << r;
  EXPECT_EQ(text(8, 3, 54), "╠" + repeat("═", 52) + "╣");
  EXPECT_EQ(text(10, 3, 54), "╚" + repeat("═", 52) + "╝");
  EXPECT_EQ(text(11, 3, 54), std::string(54, 'x'));
  for (int c = 3; c <= 56; ++c) EXPECT_EQ(cellAt(10, c).attr, box);

  EXPECT_EQ(cellAt(3, 2).attr, plain);
  for (int r = 4; r <= 10; ++r) EXPECT_EQ(cellAt(r, 2).attr, shadow) << r;
  for (int c = 2; c <= 55; ++c) EXPECT_EQ(cellAt(11, c).attr, shadow) << c;
  EXPECT_EQ(cellAt(11, 1).attr, plain);
  EXPECT_EQ(cellAt(11, 56).attr, plain);
  EXPECT_EQ(cellAt(12, 2).attr, plain);
  EXPECT_EQ(cellAt(11, 2).ch, 'x');
  EXPECT_EQ(cellAt(4, 2).ch, 'x');
}

TEST_F(Win, NegativeRowGivesPromptSectionWithoutTitle) {
  DRAWWIN(-10, 24, 1, 33, "");
  EXPECT_EQ(text(10, 24, 33), "╔" + repeat("═", 31) + "╗");
  EXPECT_EQ(text(11, 24, 33), "║" + std::string(31, ' ') + "║");
  EXPECT_EQ(text(12, 24, 33), "╠" + repeat("═", 31) + "╣");
  EXPECT_EQ(text(13, 24, 33), "║" + std::string(31, ' ') + "║");
  EXPECT_EQ(text(14, 24, 33), "╚" + repeat("═", 31) + "╝");
  EXPECT_EQ(text(15, 24, 33), std::string(33, ' '));
}

TEST_F(Win, UntitledPositiveRowHasNoPromptSection) {
  DRAWWIN(2, 10, 2, 12, "");
  EXPECT_EQ(text(4, 10, 12), "║" + std::string(10, ' ') + "║");
  EXPECT_EQ(text(5, 10, 12), "╚" + repeat("═", 10) + "╝");
}

// The inside is 14 wide and the title 4, which leaves 5 blanks on each side. The divider on row 7
// belongs to the title; the two text lines follow it, with no prompt section.
TEST_F(Win, NegativeColumnCentresTitleOnItsOwnLine) {
  DRAWWIN(5, -10, 2, 16, "Cut?");
  EXPECT_EQ(text(5, 10, 16), "╔" + repeat("═", 14) + "╗");
  EXPECT_EQ(text(6, 10, 16), "║     Cut?     ║");
  EXPECT_EQ(text(7, 10, 16), "╠" + repeat("═", 14) + "╣");
  EXPECT_EQ(text(8, 10, 16), "║" + std::string(14, ' ') + "║");
  EXPECT_EQ(text(9, 10, 16), "║" + std::string(14, ' ') + "║");
  EXPECT_EQ(text(10, 10, 16), "╚" + repeat("═", 14) + "╝");
  EXPECT_EQ(cellAt(11, 9).attr, attrOf(SHADCOLR));
  EXPECT_EQ(cellAt(6, 9).attr, attrOf(SHADCOLR));
}

// Corner, blank and six letters use up the width of 8, so the title is cut there and the right
// corner is lost. ABCD with its two blanks just fits between the corners.
TEST_F(Win, LongTitleCutsIntoTheCorner) {
  DRAWWIN(1, 5, 0, 8, "ABCDEFGH");
  EXPECT_EQ(text(1, 5, 9), "╔ ABCDEF ");
  DRAWWIN(3, 5, 0, 8, "ABCD");
  EXPECT_EQ(text(3, 5, 8), "╔ ABCD ╗");
}

TEST_F(Win, BoxAtColumnOneHasNoLeftShadow) {
  const unsigned char shadow = attrOf(SHADCOLR);
  DRAWWIN(2, 1, 1, 10, "");
  for (int r = 2; r <= 4; ++r) EXPECT_NE(cellAt(r, 1).attr, shadow);
  // The shadow would cover columns 0 to 9, and column 0 does not exist.
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(cellAt(5, c).attr, shadow) << c;
  EXPECT_NE(cellAt(5, 10).attr, shadow);
}

TEST_F(Win, NoBottomShadowOnRow25) {
  const unsigned char shadow = attrOf(SHADCOLR);
  for (int bottomRow : {24, 25}) {
    // Each pass needs a blank screen, or the first box's shadow could be taken for the second's.
    screen() = ScreenState{};
    // One text line makes the box three rows high, so its top is two rows above the bottom border.
    DRAWWIN(bottomRow - 2, 5, 1, 10, "");
    EXPECT_EQ(text(bottomRow, 5, 1), "╚");
    // Row 25 holds at most the left shadow of a box whose bottom border is on it.
    for (int c = 1; c <= kCols; ++c) {
      if (c == 4 && bottomRow == 25) continue;
      EXPECT_NE(cellAt(25, c).attr, shadow) << bottomRow << "," << c;
    }
    EXPECT_EQ(cellAt(bottomRow, 4).attr, shadow);
  }
}

TEST_F(Win, GetclSplitsTheAttribute) {
  COLORS(14 + 16, 5);
  PRINTAT(7, 7, "a");
  // The 16 added to the foreground comes back as 8 on the background: 5 + 8 = 13.
  EXPECT_EQ(GETCL(7, 7), (ColorPair{14, 13}));
  COLORS(3, 0);
  PRINTAT(7, 8, "b");
  EXPECT_EQ(GETCL(7, 8), (ColorPair{3, 0}));
}

}  // namespace
}  // namespace orv
