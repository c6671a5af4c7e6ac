/*
 * Drives the pick lists with scripted keys and compares the screens recorded along the way. BOUNCE
 * and BOUNCEL draw a box, wait for keys and return the chosen item's number from 1, or 0 for none.
 * A recorder keeps a snapshot at each wait, taken before that key acts, so entry i shows the
 * effect of the keys before it. The state string carries the list position from one BOUNCE call to
 * the next and lets BOUNCEDR redraw the list without waiting for keys.
 */
#include "screen/picklist.h"

#include <vector>

#include "base/bytes.h"
#include "fixture.h"
#include "screen/shortlist.h"

namespace orv {
namespace {

using Bounce = ScreenTest;

// Numbers below 10 get a leading zero, so each takes two columns up to 99; shown() reads exactly
// two.
std::vector<std::string> numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i)
    v.push_back(std::string("Item ") + (i < 10 ? "0" : "") + std::to_string(i));
  return v;
}

// A list of "Item nn" without title at (3, 5), MAXW 10: items in rows 4.., text in column 10.
struct Shown {
  int cur, top;
  bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "(cur " << s.cur << ", top " << s.top << ")";
}
// Works out the position from the screen alone. The number in the first item row less 1 is top,
// the count of items scrolled off above; a marker in row r makes the current item top + r - 3.
// With "Item 13" in row 4 and the marker beside it, top is 12 and cur is 12 + 4 - 3 = 13. Without
// a marker cur is 0; without a number in row 4 std::stoi throws.
Shown shown(const ScreenState& s, int lines) {
  const int top = std::stoi(ScreenTest::text(s, 4, 15, 2)) - 1;
  for (int r = 4; r < 4 + lines; ++r)
    if (ScreenTest::text(s, r, 6, 1) == "►") return {top + r - 3, top};
  return {0, top};
}
// Column 20 is the right border of a box 16 wide at column 5, where the thumb replaces a border
// character.
int thumbs(const ScreenState& s) {
  int n = 0;
  for (int r = 1; r <= kRows; ++r) n += ScreenTest::text(s, r, 20, 1) == "▓";
  return n;
}

TEST_F(Bounce, ShortListGeometryAndColours) {
  std::vector<std::string> items{"Save changes", "Cancel changes"};
  const std::string title = "Select one of the choices";
  ASSERT_EQ(title.size(), 25u);
  const std::string before = SCRSAVE();
  Recorder& rec = record("{Esc}");
  // With "!" BOUNCE stores no position, even after Enter; an empty string would be filled in.
  std::string state = "!";
  EXPECT_EQ(BOUNCE(5, 10, 8, kMessageStyle, title, Items(std::span(items)), Topic{0}, state, ""),
            0);
  ASSERT_EQ(rec.waits.size(), 1u);
  const ScreenState& s = rec.waits[0].screen;
  // Width 25 + 6, rows 5-10: border, title, separator, two items, border.
  EXPECT_EQ(text(s, 5, 10, 31), "╔" + repeat("═", 29) + "╗");
  EXPECT_EQ(text(s, 6, 10, 31), "║  Select one of the choices  ║");
  EXPECT_EQ(text(s, 7, 10, 31), "╠" + repeat("═", 29) + "╣");
  // The items share a left edge that centres the longest one: 29 inner columns less 14 leave 15,
  // split into 8 before and 7 after.
  EXPECT_EQ(text(s, 8, 10, 31), "║►       Save changes        ◄║");
  EXPECT_EQ(text(s, 9, 10, 31), "║        Cancel changes       ║");
  EXPECT_EQ(text(s, 10, 10, 31), "╚" + repeat("═", 29) + "╝");
  EXPECT_EQ(text(s, 11, 11, 31), std::string(31, ' '));

  const unsigned char box = attrOf(MSGCOLR), bar = attrOf(BARCOLR), mark = attrOf(MARKCOLR);
  EXPECT_EQ(cell(s, 9, 15).attr, box);
  EXPECT_EQ(cell(s, 10, 12).attr, box);
  EXPECT_EQ(cell(s, 8, 11).attr, mark);
  EXPECT_EQ(cell(s, 8, 39).attr, mark);
  for (int c = 12; c <= 38; ++c) EXPECT_EQ(cell(s, 8, c).attr, bar) << c;
  EXPECT_EQ(cell(s, 8, 40).attr, box);
  // The box is gone once BOUNCE returns: the screen is the one saved before the call.
  EXPECT_EQ(SCRSAVE(), before);
  EXPECT_EQ(state, "!");
}

TEST_F(Bounce, CentredWhenRowAndColumnAreZero) {
  std::vector<std::string> items{"Save changes", "Cancel changes"};
  Recorder& rec = record("{Esc}");
  std::string state = "!";
  BOUNCE(0, 0, 8, kMenuStyle, "Select one of the choices", Items(std::span(items)), Topic{0}, state,
         "");
  // Height 6: row 13 - 3; width 31: column 41 - 15.
  EXPECT_EQ(text(rec.waits.at(0).screen, 10, 26, 1), "╔");
  EXPECT_EQ(text(rec.waits.at(0).screen, 15, 56, 1), "╝");
  EXPECT_EQ(cell(rec.waits.at(0).screen, 12, 30).attr, attrOf(MENUCOLR));
}

TEST_F(Bounce, ScrollingListKeysLabelThumbAndArrow) {
  const auto items = numbered(20);
  const std::string script =
      "{Down}{Up}{Up}{End}{Down}{Up}{Home}{Up}{End}{End}{Down}{Home}{Home}{PgUp}{PgDn}{PgDn}{PgDn}"
      "{F5}{Esc}";
  // Home and End go first to the edge of the visible lines and only then to the end of the list:
  // from {1, 0} End gives {8, 0}, a second End {20, 12}. Down on the last visible line scrolls by
  // one, {8, 0} to {9, 1}.
  const Shown expect[] = {{1, 0}, {2, 0}, {1, 0},   {1, 0},   {8, 0},   {9, 1},   {8, 1},
                          {2, 1}, {1, 0}, {8, 0},   {20, 12}, {20, 12}, {13, 12}, {1, 0},
                          {1, 0}, {9, 8}, {13, 12}, {13, 12}, {13, 12}};
  // The beeps come from Up on the first item, Down on the last and the unused F5. PgUp at the top
  // and PgDn at the end leave the position alone without a beep.
  const int beepsBefore[] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3};
  Recorder& rec = record(script);
  std::string state = "!";
  EXPECT_EQ(BOUNCE(3, 5, 8, kMenuStyle, "", Items(std::span(items)), Topic{0}, state, ""), 0);
  ASSERT_EQ(rec.waits.size(), std::size(expect));
  for (size_t i = 0; i < std::size(expect); ++i) {
    const ScreenState& s = rec.waits[i].screen;
    EXPECT_EQ(shown(s, 8), expect[i]) << "wait " << i;
    EXPECT_EQ(rec.waits[i].beeps, beepsBefore[i]) << "wait " << i;
    EXPECT_EQ(text(s, 12, 10, 5), "╡More");
    EXPECT_EQ(thumbs(s), 1) << "wait " << i;
  }
  const ScreenState& first = rec.waits[0].screen;
  EXPECT_EQ(text(first, 12, 5, 16), "╚════╡More ↓╞══╝");
  EXPECT_EQ(text(first, 4, 20, 1), "▓");
  EXPECT_EQ(cell(first, 4, 20).attr, attrOf(MENUHILT));
  EXPECT_EQ(cell(first, 12, 16).attr, attrOf(MENUCOLR));
  const ScreenState& atEnd = rec.waits[10].screen;
  EXPECT_EQ(text(atEnd, 12, 16, 1), "↑");
  EXPECT_EQ(text(atEnd, 11, 20, 1), "▓");
  EXPECT_EQ(text(atEnd, 4, 20, 1), "║");
  // At top 8 items are hidden on both sides, hence the double arrow; at top 0 it points down, at
  // top 12 up.
  const ScreenState& middle = rec.waits[15].screen;
  EXPECT_EQ(text(middle, 12, 16, 1), "↕");
  EXPECT_EQ(text(middle, 7, 20, 1), "▓");
}

TEST_F(Bounce, StateRoundTrip) {
  const auto items = numbered(20);
  record("{End}{End}{PgUp}{Enter}");
  std::string state;
  EXPECT_EQ(BOUNCE(3, 5, 8, kMenuStyle, "", Items(std::span(items)), Topic{0}, state, ""), 12);
  ASSERT_EQ(state.size(), 12u);
  // Six 16-bit integers, among them the current item, top, the 20 items and the 8 lines. The
  // second End reaches item 20 with top 20 - 8 = 12, and PgUp takes 8 off both, giving 12 and 4.
  const int want[] = {12, 4, 10, 20, 8, -1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(getI16(state, 2 * i), want[i]) << i;

  // Esc leaves it as it was; the next call starts where Enter left the list.
  const std::string kept = state;
  Recorder& rec = record("{Esc}");
  EXPECT_EQ(BOUNCE(3, 5, 8, kMenuStyle, "", Items(std::span(items)), Topic{0}, state, ""), 0);
  EXPECT_EQ(state, kept);
  EXPECT_EQ(shown(rec.waits.at(0).screen, 8), (Shown{12, 4}));

  // Drawn again from the state: no markers, no thumb, the bar row in the bar colour.
  screen() = ScreenState{};
  BOUNCEDR(3, 5, "", Items(std::span(items)), state);
  const ScreenState& s = screen();
  EXPECT_EQ(text(s, 3, 5, 16), "╔" + repeat("═", 14) + "╗");
  EXPECT_EQ(text(s, 4, 5, 16), "║    Item 05   ║");
  EXPECT_EQ(text(s, 11, 5, 16), "║    Item 12   ║");
  EXPECT_EQ(text(s, 12, 5, 16), "╚════╡More ↕╞══╝");
  EXPECT_EQ(thumbs(s), 0);
  for (int c = 6; c <= 19; ++c) EXPECT_EQ(cell(s, 11, c).attr, attrOf(BARCOLR)) << c;
  EXPECT_EQ(cell(s, 10, 6).attr, attrOf(MENUCOLR));

  const std::string blank = SCRSAVE();
  // One byte short of the 12 a state needs, so nothing is drawn.
  BOUNCEDR(3, 5, "", Items(std::span(items)), state.substr(0, 11));
  EXPECT_EQ(SCRSAVE(), blank);
}

TEST_F(Bounce, StaleStateOrEmptyListStaysInTheBox) {
  const auto items = numbered(20);
  // Item 30 with top 25 lies beyond the 20 items. The position is pulled back to the last item,
  // with top 20 - 8 = 12, so Enter returns 20.
  std::string state = mki(30) + mki(25) + std::string(8, '\0');
  Recorder& rec = record("{Enter}");
  EXPECT_EQ(BOUNCE(3, 5, 8, kMenuStyle, "", Items(std::span(items)), Topic{0}, state, ""), 20);
  EXPECT_EQ(shown(rec.waits.at(0).screen, 8), (Shown{20, 12}));

  // Three blank items count as an empty list. BOUNCE still draws title and borders and waits; x
  // and Down beep, and Enter returns 0.
  const std::vector<std::string> none(3);
  Recorder& empty = record("x{Down}{Enter}");
  state = "!";
  EXPECT_EQ(BOUNCE(3, 5, 8, kMenuStyle, "T", Items(std::span(none)), Topic{0}, state, ""), 0);
  EXPECT_EQ(text(empty.waits.at(0).screen, 6, 5, 16), "╚" + repeat("═", 14) + "╝");
  EXPECT_EQ(empty.beeps, 2);

  // Negative positions and 99 lines: nothing is compared afterwards, the call only has to return.
  BOUNCEDR(3, 5, "", Items(std::span(items)),
           mki(-5) + mki(-9) + mki(-1) + mki(3) + mki(99) + mki(-1));
}

TEST_F(Bounce, CurrentValuePreselectsAndHelpTopic) {
  const auto items = numbered(20);
  Recorder& rec = record("{Enter}");
  std::string state = "!";
  HELPCTX(Topic{7});
  EXPECT_EQ(BOUNCE(3, 5, 4, kMenuStyle, "", Items(std::span(items)), Topic{34}, state, "Item 05"),
            5);
  // The list scrolls just far enough to show the preselected item on the last of its 4 lines: 5 -
  // 4 = 1.
  EXPECT_EQ(shown(rec.waits.at(0).screen, 4), (Shown{5, 1}));
  EXPECT_EQ(state, "!");
  // The list's help topic while it waits, the caller's afterwards.
  EXPECT_EQ(rec.waits.at(0).helpTopic, Topic{34});
  EXPECT_EQ(helpState().topic, Topic{7});
}

TEST_F(Bounce, FirstLetterJump) {
  Recorder& rec = record("csx{Enter}");
  EXPECT_EQ(BOUNCEL(5, 10, kMessageStyle, "", "Save changes,Cancel changes", Topic{0}, ""), 1);
  ASSERT_EQ(rec.waits.size(), 4u);
  // No title: items on rows 6 and 7.
  const int barRows[] = {6, 7, 6, 6};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(text(rec.waits[i].screen, barRows[i], 11, 1), "►") << i;
  EXPECT_EQ(rec.waits[3].beeps, 1);
  EXPECT_EQ(rec.beeps, 1);

  Recorder& again = record("s{Enter}");  // only the current item begins with S
  EXPECT_EQ(BOUNCEL(5, 10, kMessageStyle, "", "Save changes,Cancel changes", Topic{0}, ""), 1);
  EXPECT_EQ(again.beeps, 1);
}

TEST_F(Bounce, TypeAhead) {
  std::vector<std::string> items{"Cherry", "Cabbage", "Carrot", "Apple"};
  // Alt-C: Cherry; Alt-A: "CA" from there: Cabbage; r: "CAR": Carrot; x: nothing, dropped;
  // then a is a first-letter jump again: Apple.
  Recorder& rec = record("{A-c}{A-a}rxa{Enter}");
  std::string state = "!";
  EXPECT_EQ(BOUNCE(2, 2, 8, kMenuStyle, "", Items(std::span(items)), Topic{0}, state, "Carrot"), 4);
  // Item n stands in row n + 2. The first 5 is the preselected Carrot before any key; the repeated
  // 5 follows the x that beeped.
  const int barRows[] = {5, 3, 4, 5, 5, 6};
  ASSERT_EQ(rec.waits.size(), std::size(barRows));
  for (size_t i = 0; i < std::size(barRows); ++i)
    EXPECT_EQ(text(rec.waits[i].screen, barRows[i], 3, 1), "►") << i;
  EXPECT_EQ(rec.beeps, 1);
}

TEST_F(Bounce, NegativeStyleLeavesTheListOnScreen) {
  std::vector<std::string> items{"One", "Two"};
  record("{Down}{Enter}");
  std::string state = "!";
  // Unlike the plain style, this one skips the restore: box, markers and bar remain after Enter.
  EXPECT_EQ(BOUNCE(4, 4, 5, kMessageStyle.leftOnScreen(), "Totals", Items(std::span(items)),
                   Topic{0}, state, ""),
            2);
  EXPECT_EQ(text(screen(), 4, 4, 1), "╔");
  EXPECT_EQ(text(screen(), 6, 4, 16), "╠" + repeat("═", 14) + "╣");
  EXPECT_EQ(text(screen(), 8, 4, 16), "║►     Two    ◄║");
  EXPECT_EQ(cell(screen(), 8, 6).attr, attrOf(BARCOLR));
}

TEST_F(Bounce, BlankItemsBelowTheLastCountAndCanBeChosen) {
  // Trailing blanks are dropped, leaving three items, but the blank between One and Three keeps
  // its number and can hold the bar. The third Down therefore beeps on item 3.
  std::vector<std::string> items{"One", "", "Three", "", ""};
  Recorder& rec = record("{Down}{Down}{Down}{Enter}");
  std::string state = "!";
  EXPECT_EQ(BOUNCE(2, 2, 8, kMenuStyle, "", Items(std::span(items)), Topic{0}, state, ""), 3);
  EXPECT_EQ(text(rec.waits.at(0).screen, 6, 2, 1), "╚");  // three lines
  EXPECT_EQ(text(rec.waits.at(1).screen, 4, 3, 1), "►");
  EXPECT_EQ(rec.beeps, 1);
}

TEST_F(Bounce, EmptyBouncelDrawsNothing) {
  const std::string before = SCRSAVE();
  // The script is empty because no key may be asked for: without items BOUNCEL returns before
  // drawing.
  Recorder& rec = record("");
  EXPECT_EQ(BOUNCEL(5, 10, kMessageStyle, "Title", "", Topic{0}, ""), 0);
  EXPECT_TRUE(rec.waits.empty());
  EXPECT_EQ(SCRSAVE(), before);
}

TEST_F(Bounce, BouncelTakesEightItems) {
  Recorder& rec = record("{End}{Enter}");
  // Items past the eighth are ignored, so End lands on h and the bottom border is in row 1 + 8 + 1
  // = 10.
  EXPECT_EQ(BOUNCEL(1, 1, kMenuStyle, "", "a,b,c,d,e,f,g,h,i,j", Topic{0}, ""), 8);
  EXPECT_EQ(text(rec.waits.at(0).screen, 10, 1, 1), "╚");
}

}  // namespace
}  // namespace orv
