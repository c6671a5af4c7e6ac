// The number editor on its own: key sequences and the display, cursor and outcome they leave.
#include "entry/number_editor.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Plays each key script into a fresh editor, one press per key, and compares what is left with the
// row: the final display and cursor, the outcome of the last key, and the beeps and redraws added
// up over the script. A second test presses function keys with and without the flag that lets them
// finish the field.
TEST(NumberEditor, KeySequences) {
  const struct {
    const char* mask;
    double input;
    const char* keys;
    const char* display;
    int cursor;  // from the field's first column
    bool finished;
    FieldExit exit;
    // A refused key beeps without a redraw: "753" in "###" gives one beep and two redraws. A lone
    // "." only moves the cursor, from column 7 to 9, and keeps the 12.
    int beeps, redraws;
  } cases[] = {
      {"###", 66, "", " 66", 2, false, FieldExit::Accepted, 0, 0},
      {"###", 66, "75", " 75", 2, false, FieldExit::Accepted, 0, 2},
      {"###", 66, "753", " 75", 2, false, FieldExit::Accepted, 1, 2},
      {"###", 66, "-+", " 66", 2, false, FieldExit::Accepted, 0, 2},
      {"###", 66, "{Up}5", " 66", 2, true, FieldExit::Previous, 0, 0},
      {"###", 66, "{Esc}", " 66", 2, true, FieldExit::Escaped, 0, 0},
      {"###", 66, "{F5}{Home}", " 66", 2, false, FieldExit::Accepted, 2, 0},
      {"-###,###.##", 12, "", "      12.00", 7, false, FieldExit::Accepted, 0, 0},
      {"-###,###.##", 12, ".", "      12.00", 9, false, FieldExit::Accepted, 0, 0},
      {"-###,###.##", 12, ".4", "        .40", 10, false, FieldExit::Accepted, 0, 1},
      {"-###,###.##", 12, ".456", "        .46", 10, false, FieldExit::Accepted, 0, 3},
      {"-###,###.##", 12, ".45{BS}{BS}", "        .00", 7, false, FieldExit::Accepted, 0, 4},
      {"-###,###.##", 12, "3.4{Enter}", "       3.40", 10, true, FieldExit::Accepted, 0, 2},
      {"#.##", 0.5, "", " .50", 2, false, FieldExit::Accepted, 0, 0},  // no room for a digit
      {"#.##", 0.5, "2{BS}{BS}", " .00", 2, false, FieldExit::Accepted, 0, 3},
  };
  for (const auto& c : cases) {
    NumberEditor e(c.mask, c.input);
    // With an empty script no key is pressed, so those rows compare the default outcome.
    NumberEditor::Outcome last;
    int beeps = 0, redraws = 0;
    // The loop ends because parseKeyToken takes the token it read off the front of script.
    for (std::string_view script = c.keys; !script.empty();) {
      last = e.press(parseKeyToken(script)->key);
      beeps += last.beep ? 1 : 0;
      redraws += last.redraw ? 1 : 0;
      // Keys after a finishing one are not pressed: in "{Up}5" the 5 never reaches the editor.
      if (last.finished) break;
    }
    const std::string what = std::string(c.mask) + " " + c.keys;
    EXPECT_EQ(e.display(), c.display) << what;
    EXPECT_EQ(e.cursorOffset(), c.cursor) << what;
    EXPECT_EQ(last.finished, c.finished) << what;
    EXPECT_EQ(last.exit, c.exit) << what;
    EXPECT_EQ(beeps, c.beeps) << what;
    EXPECT_EQ(redraws, c.redraws) << what;
  }
}

TEST(NumberEditor, FunctionKeysFinishOnlyWhenAsked) {
  for (const char* k : {"{F2}", "{F10}"}) {
    std::string_view script = k;
    const Key key = parseKeyToken(script)->key;
    NumberEditor asked("###.##", 4.5);
    // The second argument asks for the finish; the plain editor below gets the same key without it
    // and stays open.
    const NumberEditor::Outcome out = asked.press(key, true);
    EXPECT_TRUE(out.finished) << k;
    EXPECT_EQ(out.exit, functionKeyExit(key.scan())) << k;
    EXPECT_EQ(asked.display(), "  4.50") << k;
    NumberEditor plain("###.##", 4.5);
    EXPECT_FALSE(plain.press(key).finished) << k;
  }
}

}  // namespace
}  // namespace orv
