#include "overlay2/formulas.h"

#include "base/bytes.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

// The descriptor DDFLOAD gives a dictionary field.
std::string dictDesc(int type, int size) {
  return mki(1) + mki(40) + mki(11) + static_cast<char>(type) + mki(0) + mki(size) + '\0' + "X ";
}

class Formulas : public ScreenTest {
 protected:
  VxState S;
  void SetUp() override {
    ScreenTest::SetUp();
    S.CURGRP = 2;
    add("DESCRIPTION", dictDesc(0, 30));
    add("QUANTITY", dictDesc(9, 8));
    add("UNIT PRICE", dictDesc(9, 8));
    add("QTY~SHIPPED", dictDesc(0, 12));
    add("LINE NUMBER", dictDesc(1, 2));
  }
  void add(const std::string& name, const std::string& desc, int g = 2) {
    int n = ++S.WGNFLD[g];
    S.WGFLD(g, n) = name;
    S.WGDESC(g, n) = desc;
  }
  // Runs the dialog on the current display; false when the keys ran out inside it.
  bool run() {
    try {
      FORMDLG(S);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }
  bool play(std::string script) {
    keys(std::move(script));
    return run();
  }
};

TEST_F(Formulas, NumericFieldsAndNames) {
  add("EXT", FORMDESC("###"));
  EXPECT_EQ(NUMLIST(S, 2), (std::vector<int>{2, 3, 4, 5, 6}));
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"", "You must enter a new field name.~"},
      {"   ", "You must enter a new field name.~"},
      {"QUANTITY",
       "The field name you have entered is already used.~Please enter a unique field name.~"},
      {"QUANTITY  ",
       "The field name you have entered is already used.~Please enter a unique field name.~"},
      {"EXT",
       "The field name you have entered is already used.~Please enter a unique field name.~"},
      {"Quantity", ""},
      {" QUANTITY", ""},
      {"TOTAL", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NAMECHECK(S, 2, c.name), c.why) << "'" << c.name << "'";
  EXPECT_EQ(NAMECHECK(S, 1, "QUANTITY"), "");  // the other group's table
}

TEST_F(Formulas, SaveNewAndOld) {
  EXPECT_EQ(FORMSAVE(S, 2, 0, "EXT", "-###.##", "[QUANTITY]*[UNIT PRICE]"), 1);
  EXPECT_EQ(S.FORMCNT[2], 1);
  EXPECT_EQ(S.WGNFLD[2], 6);
  EXPECT_EQ(S.WGFLD(2, 6), "EXT");
  EXPECT_EQ(getI16(S.WGDESC(2, 6), 9), 7);
  // An old formula with a new format: its entry takes the new size, no entry is added.
  EXPECT_EQ(FORMSAVE(S, 2, 1, "EXT", "-###,###.##", "[QUANTITY]*2"), 1);
  EXPECT_EQ(S.WGNFLD[2], 6);
  EXPECT_EQ(getI16(S.WGDESC(2, 6), 9), 11);
  EXPECT_EQ(FORMREAD(S.FORMULA(4, 1)).expression, "[QUANTITY]*2");
  // An entry the table has lost is added again.
  S.WGNFLD[2] = 5;
  FORMSAVE(S, 2, 1, "EXT", "##", "[QUANTITY]");
  EXPECT_EQ(S.WGNFLD[2], 6);
  EXPECT_EQ(S.WGFLD(2, 6), "EXT");
  EXPECT_EQ(S.FORMCNT[1], 0);
}

TEST_F(Formulas, ScreenOfTheDialog) {
  Recorder& rec = record("EXT{Enter}");
  EXPECT_FALSE(run());
  const ScreenState& s = rec.waits.back().screen;
  EXPECT_EQ(text(s, 3, 3, 76),
            "╔═════════════════════════════╡ Enter Formula ╞════════════════════════════╗");
  EXPECT_EQ(text(s, 5, 3, 76), "║  New field name:  EXT" + std::string(17 + 35, ' ') + "║");
  EXPECT_EQ(text(s, 7, 3, 20), "║  Output format:   ");
  EXPECT_EQ(text(s, 11, 3, 76), "║" + std::string(74, ' ') + "║");
  EXPECT_EQ(text(s, 17, 3, 76),
            "║│   + ... plus                            ( ... left parenthesis         │║");
  EXPECT_EQ(text(s, 22, 3, 76),
            "╠╧════════════════════════════════════════════════════════════════════════╧╣");
  EXPECT_EQ(text(s, 24, 3, 76),
            "╚══════════════════════════════════════════════════════════════════════════╝");
  EXPECT_TRUE(shows(s, "Please enter output format for numeric value │ Esc=Done"));
  EXPECT_EQ(s.curRow, 7);
}

TEST_F(Formulas, NewFormulaThroughTheDialog) {
  // Name, the default format, the expression, Save; then the start again offers the choice.
  Recorder& rec = record("EXT{Enter}{Enter}[QUANTITY]*[UNIT PRICE]{Enter}{Enter}");
  EXPECT_FALSE(run());
  EXPECT_TRUE(shows(rec.waits.back().screen, "Edit old formula"));
  EXPECT_EQ(S.FORMCNT[2], 1);
  EXPECT_EQ(S.FORMULA(2, 1), "EXT");
  EXPECT_EQ(S.FORMULA(4, 1), FORMDEF("[QUANTITY]*[UNIT PRICE]", "-###,###,###.##"));
  EXPECT_EQ(S.WGFLD(2, 6), "EXT");
  EXPECT_EQ(S.WGDESC(2, 6), FORMDESC("-###,###,###.##"));
  EXPECT_EQ(S.DIRTY, -1);
  EXPECT_EQ(S.FORMCNT[1], 0);
}

// F5 in the expression lists the numeric fields; the chosen one goes in at the cursor in
// brackets even in overtype mode, and overtype is back afterwards.
TEST_F(Formulas, FieldListInsertsAtTheCursor) {
  Recorder& rec = record("EXT{Enter}{Enter}*2{C-Home}{F5}{Down}{Enter}X{Enter}{Enter}");
  EXPECT_FALSE(run());
  EXPECT_TRUE(showed(rec, "Data Fields"));
  EXPECT_TRUE(showed(rec, "Please select a data field │ Esc=Cancel"));
  EXPECT_EQ(FORMREAD(S.FORMULA(4, 1)).expression, "[UNIT PRICE]X2");
  // Esc in the list inserts nothing; another function key is ignored.
  S = VxState{};
  SetUp();
  EXPECT_FALSE(play("EXT{Enter}{Enter}ab{F5}{Esc}{F3}c{Enter}{Enter}"));
  EXPECT_EQ(FORMREAD(S.FORMULA(4, 1)).expression, "abc");
}

// 180 characters fill the expression; the window shows 60 of them with the scroll marker.
TEST_F(Formulas, LongExpression) {
  Recorder& rec = record("EXT{Enter}{Enter}" + std::string(185, '1') + "{Enter}{Enter}");
  EXPECT_FALSE(run());
  EXPECT_EQ(FORMREAD(S.FORMULA(4, 1)).expression, std::string(180, '1'));
  const ScreenState* typing = nullptr;
  for (const auto& w : rec.waits)
    if (text(w.screen, 11, 11, 60) == std::string(60, '1') && text(w.screen, 11, 9, 1) == "←")
      typing = &w.screen;
  EXPECT_NE(typing, nullptr);
}

// The arrows leave the name as Enter does; a refused name keeps the name field.
TEST_F(Formulas, ArrowsLeaveTheName) {
  const struct {
    const char* keys;
    int row;
  } cases[] = {
      {"EXT{Up}", 7},    {"EXT{Down}", 7},         {"EXT{Left}", 7},
      {"EXT{Right}", 7}, {"QUANTITY{Up}{Esc}", 5},
  };
  for (const auto& c : cases) {
    Recorder& rec = record(c.keys);
    EXPECT_FALSE(run());
    EXPECT_EQ(rec.waits.back().screen.curRow, c.row) << c.keys;
  }
}

TEST_F(Formulas, RefusalsAndLimits) {
  const struct {
    const char* what;
    int formulas, fields;
    const char* keys;
    const char* message;
  } cases[] = {
      {"used name", 0, 5, "QUANTITY{Enter}{Esc}",
       "The field name you have entered is already used."},
      {"empty name", 0, 5, "{Enter}{Esc}", "You must enter a new field name."},
      {"empty format", 0, 5,
       "EXT{Enter}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{"
       "Enter}{Esc}",
       "You must enter an output format."},
      {"empty formula", 0, 5, "EXT{Enter}{Enter}{Enter}{Esc}", "You must enter a formula."},
      {"ten formulas", 10, 5, "{Down}{Enter}", "Maximum of 10 formulas for this"},
      {"250 fields", 1, 250, "{Down}{Enter}", "Maximum of 250 fields for this"},
  };
  for (const auto& c : cases) {
    S = VxState{};
    SetUp();
    for (int k = 1; k <= c.formulas; ++k) {
      S.FORMULA(2, k) = "F" + std::to_string(k);
      S.FORMULA(4, k) = FORMDEF("[QUANTITY]", "###");
    }
    S.FORMCNT[2] = c.formulas;
    while (S.WGNFLD[2] < c.fields) add("X" + std::to_string(S.WGNFLD[2]), dictDesc(0, 2));
    Recorder& rec = record(c.keys);
    run();
    EXPECT_TRUE(showed(rec, c.message)) << c.what;
    EXPECT_EQ(S.FORMCNT[2], c.formulas) << c.what;
  }
  // An old formula can still be edited at the limits.
  S.FORMULA(2, 1) = "F1", S.FORMULA(4, 1) = FORMDEF("[QUANTITY]", "###");
  S.WGFLD(2, 250) = "F1", S.WGDESC(2, 250) = FORMDESC("###");
  EXPECT_FALSE(play("{Enter}{Enter}#####{Enter}{Enter}{Enter}"));
  EXPECT_EQ(FORMREAD(S.FORMULA(4, 1)).format, "#####");
}

TEST_F(Formulas, NoNumericFields) {
  S = VxState{};
  S.CURGRP = 1;
  add("NAME", dictDesc(0, 30), 1);
  Recorder& rec = record("{Esc}");
  EXPECT_TRUE(run());
  EXPECT_TRUE(showed(rec, "No numeric fields are available. You must select at least"));
}

TEST_F(Formulas, EscapesAndCancels) {
  // Esc in the format of a new formula, Save with no expression: refused, yet marked changed.
  Recorder& rec = record("EXT{Enter}{Esc}{Enter}{Esc}");
  EXPECT_FALSE(run());
  EXPECT_TRUE(showed(rec, "You must enter a formula."));
  EXPECT_EQ(S.DIRTY, -1);
  EXPECT_EQ(S.FORMCNT[2], 0);
  EXPECT_EQ(rec.waits.back().screen.curRow, 11);
  // Cancel of a new formula ends the dialog.
  S.DIRTY = 0;
  EXPECT_TRUE(play("EXT{Enter}{Enter}[QUANTITY]{Enter}{Down}{Enter}"));
  EXPECT_EQ(S.FORMCNT[2], 0);
  EXPECT_EQ(S.DIRTY, 0);
  // Cancel of an old one goes back to the choice, the formula unchanged.
  FORMSAVE(S, 2, 0, "EXT", "###", "[QUANTITY]");
  Recorder& old = record("{Enter}{Enter}#{Enter}{Enter}{Down}{Enter}");
  EXPECT_FALSE(run());
  EXPECT_TRUE(shows(old.waits.back().screen, "Edit old formula"));
  EXPECT_EQ(FORMREAD(S.FORMULA(4, 1)).format, "###");
  // Up in the format of an old formula goes back to the choice too; Esc there ends.
  EXPECT_TRUE(play("{Enter}{Enter}{Up}{Esc}"));
  // Up in the expression goes back to the format.
  Recorder& up = record("{Down}{Enter}NEW{Enter}{Enter}{Up}");
  EXPECT_FALSE(run());
  EXPECT_EQ(up.waits.back().screen.curRow, 7);
}

}  // namespace
}  // namespace orv
