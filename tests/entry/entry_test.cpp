// The entry field and the number editor driven by key scripts through the headless display:
// the field's cells (characters and colours) and the results.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/cp437.h"
#include "entry/entry_field.h"
#include "runtime/display.h"
#include "runtime/headless.h"
#include "runtime/help.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"

namespace orv {
namespace {

constexpr int kRow = 5, kCol = 10;
constexpr unsigned char kNormal = 0x1F;   // bright white on blue where the field starts
constexpr unsigned char kEditing = 0x71;  // its reverse: blue on grey

// A blue line for the field to start on, and the keys it will read.
void start(const std::string& script) {
  setDisplay(HeadlessDisplay::fromScript(script));
  KEYFLUSH();
  COLORS(15, 1);
  PRINTAT(kRow, 1, std::string(80, ' '));
}

int beeps() {
  return headless()->beeps();
}

// The characters of n cells from (kRow, col) as UTF-8, "·" for a blank.
std::string cells(int col, int n) {
  std::string s;
  for (int c = col; c < col + n; ++c) {
    const unsigned char ch = cellAt(kRow, c).ch;
    s += ch == ' ' ? std::string("·") : toUtf8(std::string(1, static_cast<char>(ch)));
  }
  return s;
}

// Every one of n cells from (kRow, col) has attribute attr.
testing::AssertionResult painted(int col, int n, unsigned char attr) {
  for (int c = col; c < col + n; ++c) {
    if (cellAt(kRow, c).attr != attr) {
      return testing::AssertionFailure() << "column " << c << " has attribute " << std::hex
                                         << int(cellAt(kRow, c).attr) << ", not " << int(attr);
    }
  }
  return testing::AssertionSuccess();
}

// Runs an entry whose script ends without leaving the field: the state the user sees mid-edit.
void runUntilKeysRunOut(int width, int length, int kind, const std::string& initial,
                        std::string mode = "!", const std::string& blankText = "") {
  EXPECT_THROW(ENTRY(kRow, kCol, width, length, kind, initial, Topic{0}, mode, blankText),
               KeysExhausted);
}

struct EntryCase {
  const char* name;
  int length;
  int kind;
  const char* initial;
  const char* script;
  const char* text;  // "·" for a blank
  int typedLength;
  int beeps;
};

std::string dots(std::string s) {
  for (size_t p; (p = s.find(' ')) != std::string::npos;) s.replace(p, 1, "·");
  return s;
}

void runCases(const EntryCase* begin, const EntryCase* end) {
  for (const EntryCase* c = begin; c != end; ++c) {
    start(c->script);
    std::string mode = "!";
    const EntryResult r =
        ENTRY(kRow, kCol, std::abs(c->length), c->length, c->kind, c->initial, Topic{0}, mode, "");
    EXPECT_EQ(dots(r.text), c->text) << c->name;
    EXPECT_EQ(r.typedLength, c->typedLength) << c->name;
    EXPECT_EQ(beeps(), c->beeps) << c->name;
    EXPECT_EQ(r.exitCode, FieldExit::Accepted) << c->name;
    EXPECT_EQ(cells(kCol, std::abs(c->length)), c->text) << c->name;
    EXPECT_TRUE(painted(kCol, std::abs(c->length), kNormal)) << c->name;
    EXPECT_FALSE(screen().cursorOn) << c->name;
  }
}

TEST(ENTRY, FieldShowsFillGlyphsInReversedColours) {
  start("");
  runUntilKeysRunOut(6, 6, 0, "AB");
  EXPECT_EQ(cells(kCol, 6), "AB▒▒▒▒");
  EXPECT_TRUE(painted(kCol, 6, kEditing));
  EXPECT_TRUE(painted(kCol + 6, 1, kNormal));
  EXPECT_TRUE(screen().cursorOn);
  EXPECT_EQ(screen().curCol, kCol);

  start("X");  // the first key throws the old value away
  runUntilKeysRunOut(6, 6, 0, "AB");
  EXPECT_EQ(cells(kCol, 6), "X▒▒▒▒▒");
  EXPECT_EQ(screen().curCol, kCol + 1);

  start("");  // a character 0 ends the value
  runUntilKeysRunOut(6, 6, 0, std::string("AB\0CD", 5));
  EXPECT_EQ(cells(kCol, 6), "AB▒▒▒▒");
}

TEST(ENTRY, FirstKeyAndEditingKeys) {
  const EntryCase cases[] = {
      {"first key replaces", 6, 0, "AB", "X{Enter}", "X·····", 1, 0},
      {"Ctrl-End keeps the value", 6, 0, "AB", "{C-End}X{Enter}", "ABX···", 3, 0},
      {"Ins keeps the value", 6, 0, "AB", "{Ins}X{Enter}", "XAB···", 3, 0},
      {"Enter keeps the value", 6, 0, "AB", "{Enter}", "AB····", 2, 0},
      {"every position filled", 6, 0, "ABCDEF", "{Enter}", "ABCDEF", -1, 0},
      {"blank value", 6, 0, "   ", "{Enter}", "······", 0, 0},
      {"overtype", 6, 0, "ABCD", "{C-Right}xy{Enter}", "AxyD··", 4, 0},
      {"insert", 6, 0, "ABCD", "{C-Right}{Ins}xy{Enter}", "AxyBCD", -1, 0},
      {"insert pushes the last one out", 4, 0, "ABCD", "{Ins}x{Enter}", "xABC", -1, 0},
      {"Del pulls the rest left", 6, 0, "ABCD", "{C-Right}{Del}{Enter}", "ACD···", 3, 0},
      {"Del at the last position", 3, 0, "ABC", "{C-End}{Del}{Enter}", "AB·", 2, 0},
      {"Backspace", 6, 0, "ABCD", "{C-Right}{C-Right}{BS}{Enter}", "ACD···", 3, 0},
      {"Backspace at the start beeps", 6, 0, "AB", "{BS}{Enter}", "AB····", 2, 1},
      {"Backspace at a filled last position", 3, 0, "", "abc{BS}{Enter}", "ab·", 2, 0},
      {"Backspace empties a one-position field", 1, 0, "A", "{BS}{Enter}", "·", 0, 0},
      {"Ctrl-Left at the start beeps", 6, 0, "AB", "{C-Left}{Enter}", "AB····", 2, 1},
      {"Ctrl-Right stops at the fill", 6, 0, "AB", "{C-Right}{C-Right}{C-Right}z{Enter}", "ABz···",
       3, 1},
      {"Ctrl-Home", 6, 0, "AB", "{C-End}{C-Home}z{Enter}", "zB····", 2, 0},
      {"Ctrl-Home at the start beeps", 6, 0, "AB", "{C-Home}{Enter}", "AB····", 2, 1},
      {"Ctrl-End at the fill beeps", 6, 0, "AB", "{C-End}{C-End}{Enter}", "AB····", 2, 1},
      {"second overtype at the end beeps", 3, 0, "", "abcd{Enter}", "abd", -1, 1},
      {"fill glyph and F1 are refused", 6, 0, "", "a{key:177}{F1}{PgUp}b{Enter}", "ab····", 2, 3},
      {"F2-F10 are refused in mode !", 6, 0, "", "a{F5}b{Enter}", "ab····", 2, 1},
  };
  runCases(std::begin(cases), std::end(cases));
}

TEST(ENTRY, DigitFields) {
  const EntryCase cases[] = {
      {"kind 7 left blank", 4, kDigitsZeroFilled, "", "{Enter}", "0000", 0, 0},
      {"kind 8 left blank", 4, kDigitsMayBeBlank, "", "{Enter}", "····", 0, 0},
      {"kind 7 with 7 and a blank", 4, kDigitsZeroFilled, "", "7 {Enter}", "0007", 2, 0},
      {"kind 8 with a blank inside", 4, kDigitsMayBeBlank, "", "1 2{Enter}", "0012", 3, 0},
      {"kind 7 zero-fills 12", 5, kDigitsZeroFilled, "12", "{Enter}", "00012", 2, 0},
      {"letters refused", 4, kDigitsZeroFilled, "", "a7-{Enter}", "0007", 1, 2},
  };
  runCases(std::begin(cases), std::end(cases));
}

TEST(ENTRY, NegativeLengthFinishesAtTheLastPosition) {
  start("abc");  // no Enter: a fourth key read would run out of keys
  std::string mode = "!";
  const EntryResult r = ENTRY(kRow, kCol, 3, -3, 0, "", Topic{0}, mode, "");
  EXPECT_EQ(r.exitCode, FieldExit::Accepted);
  EXPECT_EQ(r.text, "abc");
  EXPECT_EQ(r.typedLength, -1);
  EXPECT_TRUE(painted(kCol, 3, kNormal));
}

TEST(ENTRY, ExitCodes) {
  struct Case {
    const char* mode;
    const char* key;
    int exitCode;
  } cases[] = {
      {"!", "{Enter}", 255}, {"!", "{Esc}", 1},   {"!", "{Up}", 2},  {"!", "{Left}", 2},
      {"!", "{Down}", 3},    {"!", "{Right}", 3}, {"@", "{F2}", 12}, {"@", "{F10}", 20},
      {"", "{F2}", 12},      {"", "{F9}", 19},
  };
  for (const Case& c : cases) {
    start(std::string("ab") + c.key);
    std::string mode = c.mode;
    const EntryResult r = ENTRY(kRow, kCol, 6, 6, 0, "", Topic{0}, mode, "");
    EXPECT_EQ(static_cast<int>(r.exitCode), c.exitCode) << c.mode << " " << c.key;
    EXPECT_EQ(dots(r.text.substr(0, 2)), "ab") << c.mode << " " << c.key;
  }
}

TEST(ENTRY, FunctionKeyInModeAtFinishes) {
  start("ab{F3}");
  std::string mode = "@";
  const EntryResult r = ENTRY(kRow, kCol, 6, 6, 0, "", Topic{0}, mode, "");
  EXPECT_EQ(r.exitCode, FieldExit::F3);
  EXPECT_EQ(mode, "@");
  EXPECT_EQ(r.text, "ab    ");
  EXPECT_EQ(r.typedLength, 2);
  EXPECT_EQ(cells(kCol, 6), "ab····");
  EXPECT_TRUE(painted(kCol, 6, kNormal));
}

TEST(ENTRY, SuspendAndResume) {
  start("AB{F5}");
  std::string mode;
  EntryResult r = ENTRY(kRow, kCol, 8, 8, 0, "", Topic{0}, mode, "");
  EXPECT_EQ(r.exitCode, FieldExit::F5);
  EXPECT_EQ(mode, "+");
  // The field stays as it is: editing colours, fill glyphs, cursor after "AB".
  EXPECT_EQ(cells(kCol, 8), "AB▒▒▒▒▒▒");
  EXPECT_TRUE(painted(kCol, 8, kEditing));
  EXPECT_TRUE(screen().cursorOn);
  EXPECT_EQ(screen().curCol, kCol + 2);

  // The caller's list paints over the colours; resuming continues where the user was.
  COLORS(7, 0);
  start("C{Enter}");
  r = ENTRY(kRow, kCol, 8, 8, 0, "ignored", Topic{0}, mode, "");
  EXPECT_EQ(r.exitCode, FieldExit::Accepted);
  EXPECT_EQ(r.text, "ABC     ");
  EXPECT_EQ(mode, "+");  // the caller resets it
  EXPECT_TRUE(painted(kCol, 8, kNormal));
}

TEST(ENTRY, FedInsertionInOvertypeModeGivesOvertypeBack) {
  start("{C-Right}{F5}");
  std::string mode;
  EntryResult r = ENTRY(kRow, kCol, 10, 10, 0, "ABCD", Topic{0}, mode, "");
  ASSERT_EQ(r.exitCode, FieldExit::F5);

  start("Q{Enter}");
  PUTKEYS("\xFE[x]\xFF", 5);
  r = ENTRY(kRow, kCol, 10, 10, 0, "", Topic{0}, mode, "");
  // "[x]" inserted at the cursor, then Q overtypes the B after it.
  EXPECT_EQ(r.text, "A[x]QCD   ");
  EXPECT_EQ(beeps(), 0);
}

TEST(ENTRY, FreshModeDiscardsASuspension) {
  start("AB{F5}");
  std::string mode;
  ENTRY(kRow, kCol, 6, 6, 0, "", Topic{0}, mode, "");
  ASSERT_EQ(mode, "+");
  start("{Enter}");
  mode = "!";
  EXPECT_EQ(ENTRY(kRow, kCol, 6, 6, 0, "xy", Topic{0}, mode, "").text, "xy    ");
  // "+" with nothing suspended is a fresh edit, not a crash.
  start("{Enter}");
  mode = "+";
  EXPECT_EQ(ENTRY(kRow, kCol, 6, 6, 0, "zz", Topic{0}, mode, "").text, "zz    ");
}

TEST(ENTRY, ScrollingFieldMarkersAndBars) {
  // Width 20 of 80: markers at column - 2 and column + width + 1, bars beside the window.
  start("");
  runUntilKeysRunOut(20, 80, 0, "");
  EXPECT_EQ(cells(kCol - 2, 24), "·│▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒│→");
  EXPECT_TRUE(painted(kCol - 2, 24, kEditing));

  const std::string text = "abcdefghijklmnopqrstuvwxy";  // 25 characters: five scrolled away
  start(text);
  runUntilKeysRunOut(20, 80, 0, "");
  EXPECT_EQ(cells(kCol - 2, 24), "←│ghijklmnopqrstuvwxy▒│→");
  EXPECT_EQ(screen().curCol, kCol + 19);

  start(text + "{Ins}");
  runUntilKeysRunOut(20, 80, 0, "");
  EXPECT_EQ(cells(kCol - 2, 24), "←║ghijklmnopqrstuvwxy▒║→");

  start(text + "{C-Home}");
  runUntilKeysRunOut(20, 80, 0, "");
  EXPECT_EQ(cells(kCol - 2, 24), "·│abcdefghijklmnopqrst│→");
  EXPECT_EQ(screen().curCol, kCol);

  // Ctrl-End walks to the end of the text, scrolling as it goes.
  start(text + "{C-Home}{C-End}");
  runUntilKeysRunOut(20, 80, 0, "");
  EXPECT_EQ(cells(kCol - 2, 24), "←│ghijklmnopqrstuvwxy▒│→");

  // The end of the field: no right marker.
  start(std::string(80, 'z'));
  runUntilKeysRunOut(20, 80, 0, "");
  EXPECT_EQ(cells(kCol - 2, 24), "←│zzzzzzzzzzzzzzzzzzzz│·");

  // After the entry both markers and bars are blanked and the field shows its beginning.
  start(text + "{Enter}");
  std::string mode = "!";
  const EntryResult r = ENTRY(kRow, kCol, 20, 80, 0, "", Topic{0}, mode, "");
  EXPECT_EQ(r.typedLength, 25);
  EXPECT_EQ(r.text, text + std::string(55, ' '));
  EXPECT_EQ(cells(kCol - 2, 24), "··abcdefghijklmnopqrst··");
  EXPECT_TRUE(painted(kCol - 2, 24, kNormal));
}

TEST(ENTRY, CtrlLeftScrollsBack) {
  start("abcdefghijklmnopqrstuvwxy{C-Home}{C-End}{C-Left}{C-Left}{C-Left}");
  runUntilKeysRunOut(20, 80, 0, "");
  EXPECT_EQ(screen().curCol, kCol + 16);
  EXPECT_EQ(cells(kCol - 2, 2), "←│");
}

TEST(ENTRY, BlankText) {
  start("{Enter}");
  std::string mode = "!";
  EntryResult r = ENTRY(kRow, kCol, 4, 4, 0, "", Topic{0}, mode, "(not set)");
  EXPECT_EQ(r.text, "    ");
  EXPECT_EQ(cells(kCol, 10), "(not·set)·");
  EXPECT_TRUE(painted(kCol, 9, kNormal));

  // The next entry clears the longer blank text before drawing its field.
  start("");
  runUntilKeysRunOut(4, 4, 0, "", "!", "(not set)");
  EXPECT_EQ(cells(kCol, 10), "▒▒▒▒······");
  EXPECT_TRUE(painted(kCol + 4, 5, kNormal));

  // A value keeps the field; no blank text.
  start("ab{Enter}");
  r = ENTRY(kRow, kCol, 4, 4, 0, "", Topic{0}, mode, "(not set)");
  EXPECT_EQ(cells(kCol, 10), "ab········");

  // A scrolling field loses its markers under the blank text too.
  start("{Enter}");
  r = ENTRY(kRow, kCol, 4, 8, 0, "", Topic{0}, mode, "-");
  EXPECT_EQ(cells(kCol - 2, 8), "··-·····");
}

// NUMENTRY: the display after the keys, the number returned, the exit code and the beeps.
struct NumCase {
  const char* mask;
  double input;
  const char* script;
  const char* shown;
  double output;
  int exitCode;
  int beeps;
};

TEST(NUMENTRY, Keys) {
  const NumCase cases[] = {
      {"###", 66, "{Enter}", "·66", 66, 255, 0},
      {"###", 66, "7{Enter}", "··7", 7, 255, 0},
      {"###", 66, "75{Enter}", "·75", 75, 255, 0},
      {"###", 66, "753{Enter}", "·75", 75, 255, 1},
      {"###", 66, "75{BS}{Enter}", "··7", 7, 255, 0},
      {"###", 66, "-{Enter}", "-66", -66, 255, 0},
      {"###", 66, "--{Enter}", "-66", -66, 255, 1},
      {"###", 66, "+{Enter}", "·66", 66, 255, 1},
      {"###", 66, "7-5{Enter}", "-75", -75, 255, 0},
      {"###", 66, "5x.{Enter}", "··5", 5, 255, 2},  // no decimals: "." is refused
      {"###", 66, "5{Esc}", "··5", 5, 1, 0},
      {"###", 66, "{Up}", "·66", 66, 2, 0},
      {"###", 66, "{Left}", "·66", 66, 2, 0},
      {"###", 66, "{Down}", "·66", 66, 3, 0},
      {"###", 66, "{Right}", "·66", 66, 3, 0},
      {"###", 66, "{F5}{Enter}", "·66", 66, 255, 1},
      {"###", 1000, "{Enter}", "··0", 0, 255, 0},  // shown as the mask: reads as 0
      {"-###,###,###.##", 1234.5, "-{Enter}", "······-1,234.50", -1234.5, 255, 0},
      {"-###,###,###.##", -1234.5, "+{Enter}", "·······1,234.50", 1234.5, 255, 0},
      {"-###,###,###.##", 1234.5, "12.34{Enter}", "··········12.34", 12.34, 255, 0},
      {"-###,###,###.##", 1234.5, "12.345{Enter}", "··········12.35", 12.35, 255, 0},
      {"-###,###,###.##", 1234.5, "12.34{BS}{BS}5{Enter}", "·········125.00", 125, 255, 0},
      {"-###,###,###.##", 1234.5, ".7{Enter}", "············.70", 0.7, 255, 0},
      {"-###,###,###.##", 1234.5, ".{BS}{Enter}", "·······1,234.00", 1234, 255, 0},
      {"-###,###,###.##", 1234.5, "5.x{Enter}", "···········5.00", 5, 255, 1},
      {"#.##", 0.5, "25{Enter}", "·.25", 0.25, 255, 0},
      {"#.##", 0.5, "2{BS}{BS}7{Enter}", "·.70", 0.7, 255, 0},
      {"#.##", 0.5, "-{Enter}", "-.50", -0.5, 255, 0},
  };
  for (const NumCase& c : cases) {
    start(c.script);
    double out = -999;
    const int code = static_cast<int>(NUMENTRY(kRow, kCol, c.mask, c.input, out, Topic{0}));
    const std::string what = std::string(c.mask) + " " + c.script;
    EXPECT_EQ(cells(kCol, static_cast<int>(std::string(c.mask).size())), c.shown) << what;
    EXPECT_DOUBLE_EQ(out, c.output) << what;
    EXPECT_EQ(code, c.exitCode) << what;
    EXPECT_EQ(beeps(), c.beeps) << what;
    EXPECT_TRUE(painted(kCol, static_cast<int>(std::string(c.mask).size()), kNormal)) << what;
    EXPECT_FALSE(screen().cursorOn) << what;
  }
}

TEST(NUMENTRY, EditsInReversedColoursWithTheCursorOnTheUnits) {
  start("");
  double out = 0;
  EXPECT_THROW(NUMENTRY(kRow, kCol, "-###,###.##", 12, out, Topic{0}), KeysExhausted);
  EXPECT_EQ(cells(kCol, 11), "······12.00");
  EXPECT_TRUE(painted(kCol, 11, kEditing));
  EXPECT_EQ(screen().curCol, kCol + 7);

  start(".4");
  EXPECT_THROW(NUMENTRY(kRow, kCol, "-###,###.##", 12, out, Topic{0}), KeysExhausted);
  EXPECT_EQ(cells(kCol, 11), "········.40");
  EXPECT_EQ(screen().curCol, kCol + 10);  // the second decimal place

  // One integer position: editing starts in the decimal places.
  start("");
  EXPECT_THROW(NUMENTRY(kRow, kCol, "#.##", 0.5, out, Topic{0}), KeysExhausted);
  EXPECT_EQ(screen().curCol, kCol + 2);
}

// The help key itself belongs to the key-reading layer; both editors make their topic current.
TEST(HelpTopic, BothEditorsMakeTheirsCurrent) {
  start("{Enter}");
  std::string mode = "!";
  ENTRY(kRow, kCol, 6, 6, 0, "", Topic{44}, mode, "");
  EXPECT_EQ(helpState().topic, Topic{44});
  start("{Enter}");
  double out = 0;
  NUMENTRY(kRow, kCol, "###", 1, out, Topic{102});
  EXPECT_EQ(helpState().topic, Topic{102});
  start("");
  NUMENTRY(kRow, kCol, "", 1, out, Topic{10});
  EXPECT_EQ(helpState().topic, Topic{10});
}

TEST(NUMENTRY, EmptyMaskReturnsAtOnce) {
  start("");
  PRINTAT(kRow, kCol, "x");
  double out = 42;
  EXPECT_EQ(NUMENTRY(kRow, kCol, "", 5, out, Topic{0}), FieldExit::Accepted);
  EXPECT_EQ(out, 42);
  EXPECT_EQ(cells(kCol, 2), "x·");
}

TEST(NUMPARSE, ReadsTheNumberOutOfFormattedText) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},
      {"··1,234.50", 1234.5},
      {"······-1,234.57", -1234.57},
      {"-.5", -0.5},
      {"###", 0},
      {"-##,###", 0},
      {"###,###", 0},
      {"1-2", 1},
      {".", 0},
      {"12.5.6", 12.5},
      {"$1,000", 1000},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    for (size_t p; (p = text.find("·")) != std::string::npos;) text.replace(p, 2, " ");
    EXPECT_DOUBLE_EQ(NUMPARSE(text), c.value) << c.text;
  }
  EXPECT_FALSE(std::signbit(NUMPARSE(" -.00")));
}

}  // namespace
}  // namespace orv
