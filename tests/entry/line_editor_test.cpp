// The entry field's line editor on its own: key sequences in the script notation, and the text,
// cursor, mode and outcome they leave. No screen is involved.
#include "entry/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

using Step = LineEditor::Outcome::Step;

// The loop relies on parseKeyToken taking each token off the front of script. A token that yields
// no key adds nothing to the list.
std::vector<Key> keysOf(std::string_view script) {
  std::vector<Key> keys;
  while (!script.empty()) {
    if (auto t = parseKeyToken(script)) keys.push_back(t->key);
  }
  return keys;
}

// The text with "_" for the fill glyph.
std::string shown(const LineEditor& e) {
  std::string s = e.text();
  // One character is swapped for one, so positions still match the editor's. A typed blank stays a
  // blank and can be told apart from the fill.
  for (char& c : s) c = c == kFillGlyph ? '_' : c;
  return s;
}

// For an empty script last keeps its default, which the table's first row expects to be Editing
// and Accepted. Beeps are summed over the keys pressed.
struct Pressed {
  LineEditor::Outcome last;
  int beeps = 0;
  int keysUsed = 0;
};

// Presses the keys until one leaves the field.
Pressed press(LineEditor& e, std::string_view script, FunctionKeys functionKeys) {
  Pressed r;
  for (const Key& k : keysOf(script)) {
    r.last = e.press(k, functionKeys);
    ++r.keysUsed;
    r.beeps += r.last.beep ? 1 : 0;
    // Suspending stops the run as well as finishing. Keys after it are dropped, as the x in
    // "{C-End}{Enter}x" shows; a resumed edit needs a second call on the same editor.
    if (r.last.step != Step::Editing) break;
  }
  return r;
}

// Each row starts a new editor, presses a script and compares everything it leaves. The three
// function-key settings turn F5 or F10 into a beep, a suspension or a normal finish.
TEST(LineEditor, KeySequences) {
  constexpr auto kRefused = FunctionKeys::Refused, kSuspend = FunctionKeys::Suspend,
                 kFinish = FunctionKeys::Finish;
  const struct {
    const char* what;
    // A width below the length gives a scrolling window. A negative length, here -3, makes the
    // field finish by itself once its last position is typed, so the x of "abcx" is not used.
    int width, length;
    // Trailing blanks count as unfilled: "AB  " shows as AB____. The first typed character
    // replaces this value unless an editing key came before it.
    const char* initial;
    const char* keys;
    FunctionKeys functionKeys;
    const char* text;
    // scroll counts the positions hidden on the left, and cursor is the 1-based column in the
    // window. Typing abcd at width 3 puts the cursor on position 5: scroll 2, column 5 - 2 = 3.
    int scroll, cursor;
    // Key 254 starts fed text, which goes in inserted, and key 255 ends it and restores the
    // earlier mode. So the flag is false again after feeding in overtype mode, and still true
    // where Ins came first.
    bool insert;
    Step step;
    // Accepted also stands in the rows that are still Editing, so it means an accepted field only
    // together with Finished.
    FieldExit exit;
    int beeps;
  } cases[] = {
      {"initial value", 6, 6, "AB  ", "", kRefused, "AB____", 0, 1, false, Step::Editing,
       FieldExit::Accepted, 0},
      {"first key replaces", 6, 6, "AB", "X", kRefused, "X_____", 0, 2, false, Step::Editing,
       FieldExit::Accepted, 0},
      {"Ctrl-End keeps it", 6, 6, "AB", "{C-End}X", kRefused, "ABX___", 0, 4, false, Step::Editing,
       FieldExit::Accepted, 0},
      {"Ins keeps it", 6, 6, "AB", "{Ins}X", kRefused, "XAB___", 0, 2, true, Step::Editing,
       FieldExit::Accepted, 0},
      {"Enter", 6, 6, "AB", "{C-End}{Enter}x", kRefused, "AB____", 0, 3, false, Step::Finished,
       FieldExit::Accepted, 0},
      {"Esc", 6, 6, "AB", "{Esc}", kRefused, "AB____", 0, 1, false, Step::Finished,
       FieldExit::Escaped, 0},
      {"Left", 6, 6, "AB", "{Left}", kRefused, "AB____", 0, 1, false, Step::Finished,
       FieldExit::Previous, 0},
      {"Down", 6, 6, "AB", "{Down}", kRefused, "AB____", 0, 1, false, Step::Finished,
       FieldExit::Next, 0},
      {"F5 refused", 6, 6, "", "a{F5}b", kRefused, "ab____", 0, 3, false, Step::Editing,
       FieldExit::Accepted, 1},
      {"F5 finishes", 6, 6, "", "a{F5}", kFinish, "a_____", 0, 2, false, Step::Finished,
       FieldExit::F5, 0},
      {"F10 suspends", 6, 6, "AB", "{F10}", kSuspend, "AB____", 0, 1, false, Step::Suspended,
       FieldExit::F10, 0},
      {"F1 and PgUp refused", 6, 6, "", "{F1}{PgUp}", kSuspend, "______", 0, 1, false,
       Step::Editing, FieldExit::Accepted, 2},
      {"fill glyph refused", 6, 6, "", "a{key:177}", kRefused, "a_____", 0, 2, false, Step::Editing,
       FieldExit::Accepted, 1},
      {"typing scrolls the window", 3, 6, "", "abcd", kRefused, "abcd__", 2, 3, false,
       Step::Editing, FieldExit::Accepted, 0},
      {"Ctrl-Home back to the start", 3, 6, "", "abcd{C-Home}", kRefused, "abcd__", 0, 1, false,
       Step::Editing, FieldExit::Accepted, 0},
      {"Ctrl-End scrolls to the fill", 3, 6, "abcde", "{C-End}", kRefused, "abcde_", 3, 3, false,
       Step::Editing, FieldExit::Accepted, 0},
      {"Ctrl-Left out of the window", 3, 6, "", "abcd{C-Left}{C-Left}{C-Left}", kRefused, "abcd__",
       1, 1, false, Step::Editing, FieldExit::Accepted, 0},
      {"Backspace pulls the rest left", 6, 6, "ABCD", "{C-Right}{C-Right}{BS}", kRefused, "ACD___",
       0, 2, false, Step::Editing, FieldExit::Accepted, 0},
      {"Backspace at the start", 6, 6, "AB", "{BS}", kRefused, "AB____", 0, 1, false, Step::Editing,
       FieldExit::Accepted, 1},
      {"Backspace on a filled last position stays", 3, 3, "", "abc{BS}", kRefused, "ab_", 0, 3,
       false, Step::Editing, FieldExit::Accepted, 0},
      {"Del at the cursor", 6, 6, "ABCD", "{C-Right}{Del}", kRefused, "ACD___", 0, 2, false,
       Step::Editing, FieldExit::Accepted, 0},
      {"overtype at the end twice", 3, 3, "", "abcd", kRefused, "abd", 0, 3, false, Step::Editing,
       FieldExit::Accepted, 1},
      {"negative length finishes", 3, -3, "", "abcx", kRefused, "abc", 0, 3, false, Step::Finished,
       FieldExit::Accepted, 0},
      {"fed text goes in inserted", 6, 6, "AB", "{C-End}{key:254}xy{key:255}z", kRefused, "ABxyz_",
       0, 6, false, Step::Editing, FieldExit::Accepted, 0},
      {"insert mode comes back", 6, 6, "ABCD", "{Ins}{key:254}x{key:255}y", kRefused, "xyABCD", 0,
       3, true, Step::Editing, FieldExit::Accepted, 0},
  };
  for (const auto& c : cases) {
    LineEditor e(c.width, c.length, 0, c.initial);
    const Pressed r = press(e, c.keys, c.functionKeys);
    EXPECT_EQ(shown(e), c.text) << c.what;
    EXPECT_EQ(e.scroll(), c.scroll) << c.what;
    EXPECT_EQ(e.cursorColumn(), c.cursor) << c.what;
    EXPECT_EQ(e.insertMode(), c.insert) << c.what;
    EXPECT_EQ(r.last.step, c.step) << c.what;
    EXPECT_EQ(r.last.exit, c.exit) << c.what;
    EXPECT_EQ(r.beeps, c.beeps) << c.what;
  }
}

// A cursor move inside the window leaves the field as drawn; a scroll or a change does not.
TEST(LineEditor, OnlyChangesAskForDrawing) {
  // One full editor serves all the steps, each starting where the last one ended. Two moves right
  // reach the window's third column and the third scrolls; the way back mirrors this. Ins asks for
  // drawing although no character moves, since the bars beside a scrolling field show the mode.
  // Ctrl-Home finds the cursor already at the start.
  LineEditor e(3, 6, 0, "abcdef");
  const struct {
    const char* key;
    bool redraw;
  } steps[] = {{"{C-Right}", false}, {"{C-Right}", false}, {"{C-Right}", true}, {"{C-Left}", false},
               {"{C-Left}", false},  {"{C-Left}", true},   {"{Ins}", true},     {"{Del}", true},
               {"{C-Home}", false},  {"x", true}};
  for (const auto& s : steps) {
    // Only the first key of the notation is pressed, so a step must hold exactly one token.
    const LineEditor::Outcome out = e.press(keysOf(s.key)[0], FunctionKeys::Refused);
    EXPECT_EQ(out.redraw, s.redraw) << s.key << " at " << e.scroll() << "," << e.cursorColumn();
  }
}

TEST(LineEditor, FirstKeyFlag) {
  // A refused key and the leaving keys keep the old value for the next typed character to
  // replace; editing keys, even refused ones, make it part of the edit.
  for (const char* keys : {"{F1}x", "{BS}x", "{key:177}x"}) {
    // Backspace at the start only beeps here, like F1 and the fill glyph, so the x still clears
    // AB.
    LineEditor e(6, 6, 0, "AB");
    press(e, keys, FunctionKeys::Refused);
    EXPECT_EQ(shown(e), "x_____") << keys;
  }
  // Ctrl-Left and Ctrl-Home cannot move from the start, yet they end the replacing: x then
  // overtypes only the A. After Del and Ctrl-End the x follows the remaining B.
  for (const char* keys : {"{C-Left}x", "{C-Home}x", "{Del}{C-End}x"}) {
    LineEditor e(6, 6, 0, "AB");
    press(e, keys, FunctionKeys::Refused);
    EXPECT_NE(shown(e), "x_____") << keys;
  }
  LineEditor one(1, 1, 0, "A");  // a one-position field empties on Backspace, even first
  press(one, "{BS}", FunctionKeys::Refused);
  EXPECT_EQ(shown(one), "_");
  LineEditor suspended(6, 6, 0, "AB");  // a suspension keeps the value for the resumed edit
  // The x in this script is never pressed, because the run stops at the suspension. The next call
  // types it into the same editor, where it overtypes the A and the B survives.
  press(suspended, "{F5}x", FunctionKeys::Suspend);
  press(suspended, "x", FunctionKeys::Suspend);
  EXPECT_EQ(shown(suspended), "xB____");
}

// The result turns fill into blanks and applies the digit kinds. typedLength is the count before
// the fill, or -1 when no position is left unfilled.
TEST(LineEditor, Results) {
  const struct {
    int length, kind;
    // A std::string rather than a plain pointer, so that a value can carry a chr(0) with
    // characters after it.
    std::string initial;
    const char* keys;
    const char* text;
    // Counted before zero-filling: "7 " becomes 0007 but counts 2, the digit and the blank. In
    // "a1x2" the letters are refused, which leaves 12, hence 0012 and 2.
    int typedLength;
  } cases[] = {
      {6, 0, "AB", "", "AB    ", 2},
      {3, 0, "ABC", "", "ABC", -1},
      {6, 0, std::string("AB\0CD", 5), "", "AB    ", 2},  // a chr(0) ends the value
      {4, kDigitsZeroFilled, "", "7 ", "0007", 2},
      {4, kDigitsZeroFilled, "", "", "0000", 0},
      {4, kDigitsMayBeBlank, "", "", "    ", 0},
      {4, kDigitsMayBeBlank, "", "a1x2", "0012", 2},
  };
  for (const auto& c : cases) {
    LineEditor e(c.length, c.length, c.kind, c.initial);
    press(e, c.keys, FunctionKeys::Refused);
    // No script here leaves the field, so the result is taken in mid-edit. The exit code is the
    // caller's and must come back unchanged; Next differs from the default Accepted, so a code
    // that was not passed on would show.
    const EntryResult r = e.result(FieldExit::Next);
    EXPECT_EQ(r.text, c.text) << c.initial << " " << c.keys;
    EXPECT_EQ(r.typedLength, c.typedLength) << c.initial << " " << c.keys;
    EXPECT_EQ(r.exitCode, FieldExit::Next);
  }
}

}  // namespace
}  // namespace orv
