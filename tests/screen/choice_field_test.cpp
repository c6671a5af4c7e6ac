/*
 * Drives CHOICE and CHOICEL with key scripts and checks both what the user saw at the key waits
 * and what came back: the item number counted from 1, the item padded to the field's width, and
 * the exit code. run() sets the colours, the script and a help topic, calls CHOICE on one fixed
 * field and returns the result with the recorder, whose snapshots are taken before each key is
 * read. Screen, help state and display are shared, so the recorder must be installed before the
 * field is called. FIRSTCH is checked by itself at the end.
 */
#include "screen/choice_field.h"
#include "base/pad.h"

#include <vector>

#include "fixture.h"

namespace orv {
namespace {

using Choicefield = ScreenTest;

// The six first letters differ, so a letter key can mean only one item. COMPRESSED is exactly 10
// long and fills the field without padding.
const std::vector<std::string> kAttrs{"NORMAL", "BOLD",  "UNDERLINE",
                                      "ITALIC", "ELITE", "COMPRESSED"};
const PopUp kPop{8, 40, 6, kMessageStyle, "Attribute"};

// The field lies at (5, 20), 10 wide, on a cell of yellow on bright blue (BG = 1).
struct Visit {
  Choice choice;
  // Owned by the current display, so it is valid only until the next run() or record() call.
  Recorder* rec;
};
Visit run(const std::string& keys, std::string_view initial,
          const std::vector<std::string>& items = kAttrs) {
  // Background 9 is 1 plus the intensity bit; the field is expected to drop that bit and show 14
  // on 1.
  COLORS(14, 9);
  PRINTAT(5, 20, "x");
  Recorder& rec = ScreenTest::record(keys);
  HELPCTX(Topic{3});
  Choice c = CHOICE(5, 20, 10, kPop, initial, Items(std::span(items)), Topic{29});
  // The field's help topic while it waits (in the pop-up too), the caller's afterwards.
  for (const Recorder::Wait& w : rec.waits) EXPECT_EQ(w.helpTopic, Topic{29});
  EXPECT_EQ(helpState().topic, Topic{3});
  return {c, &rec};
}
// The item the field shows at a key wait.
std::string field(const ScreenState& s) {
  return ScreenTest::text(s, 5, 20, 10);
}

// The start of an item is enough: UNDER finds item 3. Trailing blanks do not matter, but text
// beyond the field's width does: the x is character 12 for a field of 10 and still keeps ELITE
// from matching. With no match, or an empty value, the field starts on item 1.
TEST_F(Choicefield, StartingItem) {
  const struct {
    const char* initial;
    int index;
  } cases[] = {{"BOLD", 2},  {"", 1},           {"PLAIN", 1},
               {"UNDER", 3}, {"ELITE     ", 5}, {"ELITE      x", 1}};
  for (const auto& c : cases) {
    const Visit r = run("{Enter}", c.initial);
    EXPECT_EQ(r.choice.index, c.index) << c.initial;
    EXPECT_EQ(r.choice.result, PADR(kAttrs[c.index - 1], 10)) << c.initial;
    EXPECT_EQ(r.choice.code, FieldExit::Accepted) << c.initial;
  }
}

TEST_F(Choicefield, ReversedFirstCellWhileWaiting) {
  const Visit r = run("{Enter}", "");
  const ScreenState& s = r.rec->waits.at(0).screen;
  EXPECT_EQ(field(s), "NORMAL    ");
  // The colours change places: 1 becomes the foreground, and 14 without its intensity bit becomes
  // background 6.
  EXPECT_EQ(cell(s, 5, 20).attr, attrOf(1, 6));
  for (int c = 21; c <= 29; ++c) EXPECT_EQ(cell(s, 5, c).attr, attrOf(14, 1)) << c;
  EXPECT_TRUE(s.cursorOn);
  EXPECT_EQ(s.curRow, 5);
  EXPECT_EQ(s.curCol, 20);
  // Afterwards the whole field in the field's colours, cursor off.
  for (int c = 20; c <= 29; ++c) EXPECT_EQ(cellAt(5, c).attr, attrOf(14, 1)) << c;
  EXPECT_FALSE(screen().cursorOn);
  EXPECT_EQ(screen().attr, attrOf(14, 1));
}

TEST_F(Choicefield, StepKeysWrap) {
  // Seven keys give seven waits, each showing the effect of the key before it. F8 goes from item 6
  // round to 1, F7 from 1 back to 6 and then down to 5 and 4. Esc does not bring back the starting
  // item; it returns the one last shown.
  const Visit r = run("{F8}{F7}{F7}{F7}{Home}{End}{Esc}", "COMPRESSED");
  const char* shown[] = {"COMPRESSED", "NORMAL    ", "COMPRESSED", "ELITE     ",
                         "ITALIC    ", "NORMAL    ", "COMPRESSED"};
  ASSERT_EQ(r.rec->waits.size(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(field(r.rec->waits[i].screen), shown[i]) << i;
  EXPECT_EQ(r.choice.code, FieldExit::Escaped);
  EXPECT_EQ(r.choice.index, 6);
  EXPECT_EQ(r.rec->beeps, 0);
}

// The arrow keys leave the field without changing the item, so index 2 comes from the F8 before
// them. A key the field does not know beeps and keeps waiting, which gives the two beeps for F5
// and PgDn.
TEST_F(Choicefield, CompletionCodes) {
  const struct {
    const char* keys;
    FieldExit code;
    int index, beeps;
  } cases[] = {
      {"{F8}{Up}", FieldExit::Previous, 2, 0},
      {"{Left}", FieldExit::Previous, 1, 0},
      {"{F8}{Down}", FieldExit::Next, 2, 0},
      {"{Right}", FieldExit::Next, 1, 0},
      {"{F8}{Esc}", FieldExit::Escaped, 2, 0},
      {"{Enter}", FieldExit::Accepted, 1, 0},
      {"{F5}{PgDn}{Enter}", FieldExit::Accepted, 1, 2},
  };
  for (const auto& c : cases) {
    const Visit r = run(c.keys, "");
    EXPECT_EQ(r.choice.code, c.code) << c.keys;
    EXPECT_EQ(r.choice.index, c.index) << c.keys;
    EXPECT_EQ(r.choice.result, PADR(kAttrs[c.index - 1], 10)) << c.keys;
    EXPECT_EQ(r.rec->beeps, c.beeps) << c.keys;
  }
}

// A matching letter selects and accepts without Enter. The search begins with the current item, so
// i on ITALIC stays at 4, and U from there runs past 6 and round to 3.
TEST_F(Choicefield, LetterKeys) {
  const struct {
    const char* keys;
    const char* initial;
    int index, beeps;
  } cases[] = {
      {"e", "", 5, 0},          // ELITE, accepted at once
      {"n", "", 1, 0},          // the current item begins with it
      {"zq{Enter}", "", 1, 2},  // no item begins with them
      {"U", "ITALIC", 3, 0},    // wraps past the end
      {"i", "ITALIC", 4, 0},   {"c", "", 6, 0},
  };
  for (const auto& c : cases) {
    const Visit r = run(c.keys, c.initial);
    EXPECT_EQ(r.choice.index, c.index) << c.keys;
    EXPECT_EQ(r.choice.code, FieldExit::Accepted) << c.keys;
    EXPECT_EQ(r.choice.result, PADR(kAttrs[c.index - 1], 10)) << c.keys;
    EXPECT_EQ(r.rec->beeps, c.beeps) << c.keys;
    // There is no further key wait after the letter, so the new item can be seen only on the live
    // screen, not in a snapshot.
    EXPECT_EQ(text(screen(), 5, 20, 10), r.choice.result) << c.keys;
  }
}

TEST_F(Choicefield, AltZPopUp) {
  // The waits are field, pop-up, field, pop-up, pop-up. There is no sixth, because Enter in the
  // pop-up accepts the field as well.
  Visit r = run("{A-z}{Esc}{A-z}{Down}{Enter}", "BOLD");
  ASSERT_EQ(r.rec->waits.size(), 5u);
  // The pop-up opens on the field's item, and Esc in it comes back to the field unchanged.
  const ScreenState& pop = r.rec->waits[1].screen;
  EXPECT_EQ(text(pop, 8, 40, 1), "╔");
  EXPECT_EQ(text(pop, 9, 40, 16), "║  Attribute   ║");
  EXPECT_EQ(text(pop, 12, 41, 1), "►");  // item 2 of 6
  const ScreenState& back = r.rec->waits[2].screen;
  EXPECT_EQ(text(back, 8, 40, 1), " ");
  EXPECT_EQ(field(back), "BOLD      ");
  EXPECT_EQ(cell(back, 5, 20).attr, attrOf(1, 6));
  EXPECT_EQ(r.choice.index, 3);
  EXPECT_EQ(r.choice.result, "UNDERLINE ");
  EXPECT_EQ(r.choice.code, FieldExit::Accepted);
  EXPECT_EQ(text(screen(), 8, 40, 1), " ");
}

TEST_F(Choicefield, EmptyListDrawsNothing) {
  // The empty first item makes the list empty, although BOLD follows it and is also the starting
  // value. The result is then an unpadded empty string with index 0.
  const std::vector<std::string> none{"", "BOLD"};
  COLORS(7, 0);
  const std::string before = SCRSAVE();
  Recorder& rec = record("");
  const Choice c = CHOICE(5, 20, 10, kPop, "BOLD", Items(std::span(none)), Topic{0});
  EXPECT_EQ(c.index, 0);
  EXPECT_EQ(c.result, "");
  EXPECT_EQ(c.code, FieldExit::Accepted);
  EXPECT_TRUE(rec.waits.empty());
  EXPECT_EQ(SCRSAVE(), before);
}

TEST_F(Choicefield, ListEndsAtTheFirstEmptyItem) {
  const std::vector<std::string> gap{"Yes", "No", "", "Maybe"};
  const Visit r = run("{End}{Enter}", "", gap);
  EXPECT_EQ(r.choice.index, 2);
}

TEST_F(Choicefield, ChoicelOffersEightItems) {
  // Of the ten items, End reaches only the eighth, h, padded to the width of 5.
  Recorder& rec = record("{End}{Enter}");
  Choice c = CHOICEL(3, 3, 5, kPop, "", "a,b,c,d,e,f,g,h,i,j", Topic{0});
  EXPECT_EQ(c.index, 8);
  EXPECT_EQ(c.result, "h    ");
  EXPECT_EQ(rec.waits.size(), 2u);

  // This replaces the display and destroys the first recorder, so rec must not be read from here
  // on.
  record("{End}{Enter}");
  c = CHOICEL(3, 3, 3, kPop, "No", "Yes,No,,Later", Topic{0});
  EXPECT_EQ(c.index, 2);
  EXPECT_EQ(c.result, "No ");
}

// Only the first character of each argument counts, so bx matches Bold. Case is folded for letters
// alone: [ and { differ by the same bit as a capital and its small letter, yet must not match.
TEST(Firstch, IgnoresCase) {
  EXPECT_TRUE(FIRSTCH("bold", "B"));
  EXPECT_TRUE(FIRSTCH("Bold", "bx"));
  EXPECT_TRUE(FIRSTCH("1st", "1"));
  EXPECT_FALSE(FIRSTCH("bold", "n"));
  EXPECT_FALSE(FIRSTCH("", "n"));
  EXPECT_FALSE(FIRSTCH("[", "{"));
}

}  // namespace
}  // namespace orv
