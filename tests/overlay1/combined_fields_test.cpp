#include "overlay1/combined_fields.h"

#include "base/bytes.h"
#include "editor-shared/editor_colors.h"
#include "screen/color_schemes.h"
#include "tests/forms/combined_parts.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

TEST(CombinedRecords, YesNo) {
  EXPECT_EQ(YESNO("\1"), "Yes");
  EXPECT_EQ(YESNO("\2"), "No ");
  EXPECT_EQ(YESNO(""), "   ");
  EXPECT_EQ(YESNO("\1\1"), "   ");
}

// A header group with three dictionary fields and a vertical combined field.
struct Combine : ScreenTest {
  VxState S;
  void SetUp() override {
    ScreenTest::SetUp();
    CLRSTD();
    S.CURGRP = 1;
    add("CUST_NAME", 30);
    add("CITY", 15);
    add("STATE", 2);
  }
  void add(const std::string& name, int size, const std::string& kind = "X ") {
    int n = ++S.WGNFLD[1];
    std::string desc(14, '\0');
    putI16(desc, 9, size);
    desc.replace(12, 2, kind);
    S.WGFLD(1, n) = name;
    S.WGDESC(1, n) = desc;
  }
  // A saved combined field, as the editor would hand it over.
  void addCombined(const std::string& name, int orientation, const CfParts& parts) {
    int n = ++S.CFCOUNT[1];
    S.CF(1, n) = name;
    S.CF(3, n) = cfDefinition(orientation, parts);
    int e = ++S.WGNFLD[1];
    S.WGFLD(1, e) = name;
    S.WGDESC(1, e) = cfDescriptor(S.CF(3, n));
  }
  Recorder& play(const std::string& keys) {
    Recorder& rec = record(keys);
    COMBINE(S);
    return rec;
  }
  CfParts savedParts(int n = 1) const { return cfParts(S.CF(3, n)); }
};

TEST_F(Combine, NoFieldsInTheGroup) {
  S.WGNFLD[1] = 0;
  Recorder& rec = play("{Esc}");
  EXPECT_TRUE(showed(rec, "No fields have been defined yet."));
  EXPECT_EQ(rec.waits.size(), 1u);
}

TEST_F(Combine, NewHorizontalFieldFromFieldsAndAText) {
  // CITY (10 of 15), the text ", ", STATE with No; then Esc, Save new field, leave.
  Recorder& rec = play(
      "CITYST{Enter}{Enter}"
      "d{Down}{Enter}{Enter}10{Enter}{Enter}{Enter}"
      "t, {Enter}{Enter}"
      "d{Down}{Enter}{Enter}{Enter}n{Enter}"
      "{Esc}{Enter}{Esc}");
  EXPECT_EQ(S.DIRTY, -1);
  ASSERT_EQ(S.CFCOUNT[1], 1);
  EXPECT_EQ(S.CF(1, 1), "CITYST");
  EXPECT_EQ(savedParts(),
            partsOf({field("CITY", 1, 10, 15), constant(", "), field("STATE", 1, 2, 2, kCutNo)}));
  EXPECT_EQ(S.CF(3, 1)[0], kHorizontal);
  ASSERT_EQ(S.WGNFLD[1], 4);
  EXPECT_EQ(S.WGFLD(1, 4), "CITYST");
  EXPECT_EQ(S.WGDESC(1, 4), cfDescriptor(S.CF(3, 1)));
  EXPECT_EQ(getI16(S.WGDESC(1, 4), 9), 14);
  // The list rows as they stood before the save: a text part shows quoted, with "constant".
  bool rows = false;
  for (const auto& w : rec.waits)
    rows |= text(w.screen, 10, 3, 75) ==
                "║│ CITY                 │     1 │     10 │ Yes  │                        │║" &&
            text(w.screen, 11, 3, 75) ==
                "║│ ', '                 │     1 │      2 │ Yes  │ constant               │║" &&
            text(w.screen, 12, 3, 75) ==
                "║│ STATE                │     1 │      2 │ No   │                        │║";
  EXPECT_TRUE(rows);
  EXPECT_TRUE(showed(rec, "Save new field"));
}

TEST_F(Combine, WindowAndPromptOfTheFirstField) {
  Recorder& rec = play("{Esc}");
  const ScreenState& s = rec.waits[0].screen;
  EXPECT_EQ(text(s, 3, 3, 75),
            "╔════════════════════════════╡ Combine fields ╞═══════════════════════════╗");
  EXPECT_EQ(text(s, 5, 3, 17), "║  Field name:   ");
  EXPECT_EQ(text(s, 5, 40, 38), "          Orientation:   Horizontal  ║");
  EXPECT_EQ(text(s, 22, 3, 75),
            "║│                      │       │        │      │                        │║");
  EXPECT_EQ(text(s, 25, 3, 75), "╚" + repeat("═", 73) + "╝");
  EXPECT_NE(text(s, 24, 3, 75).find("Please enter field name and press Enter │ Esc=Cancel"),
            std::string::npos);
  const ColorPair menu = GETCLR(6);
  EXPECT_EQ(cell(s, 8, 10).attr, attrOf(menu.fg, menu.bg));
  EXPECT_EQ(S.CFCOUNT[1], 0);  // Esc with no combined field yet ends
}

TEST_F(Combine, NamesThatAreRefused) {
  // Empty, then a field name of the group; Esc then ends (no combined field yet).
  Recorder& rec = play("{Enter}{Esc}CITY   {Enter}{Esc}{Esc}");
  EXPECT_TRUE(showed(rec, "Please enter a new field name."));
  EXPECT_TRUE(showed(rec, "The field name you have entered is already used."));
  EXPECT_EQ(S.CFCOUNT[1], 0);
  EXPECT_EQ(S.WGNFLD[1], 3);
}

TEST_F(Combine, EscWithATypedDuplicateNameDoesNotSave) {
  addCombined("ADDR", kVertical, partsOf({field("CUST_NAME", 1, 30, 30)}));
  // New field, type the used name, Esc: refused; then a fresh name, Esc, Save.
  Recorder& rec = play("{Down}{Enter}CITY{Esc}{Esc}NEWONE{Esc}{Enter}{Esc}");
  EXPECT_TRUE(showed(rec, "The field name you have entered is already used."));
  ASSERT_EQ(S.CFCOUNT[1], 2);
  EXPECT_EQ(S.CF(1, 2), "NEWONE");
  EXPECT_EQ(S.WGFLD(1, 5), "NEWONE");
}

TEST_F(Combine, EditOldFieldHomeLeadsToTheOrientation) {
  addCombined("CITYST", kHorizontal,
              partsOf({field("CITY", 1, 10, 15), constant(", "), field("STATE", 1, 2, 2)}));
  // Edit old field, the first name; Home: orientation Vertical; Esc, Save changes to field.
  Recorder& rec = play("{Enter}{Enter}{Home}{Down}{Enter}{Esc}{Enter}{Esc}");
  EXPECT_TRUE(showed(rec, "Combined Field Names"));
  EXPECT_TRUE(showed(rec, "Save changes to field"));
  EXPECT_EQ(S.CFCOUNT[1], 1);
  EXPECT_EQ(S.CF(1, 1), "CITYST");
  EXPECT_EQ(S.CF(3, 1)[0], kVertical);
  EXPECT_EQ(S.WGNFLD[1], 4);
  const std::string& desc = S.WGDESC(1, 4);
  EXPECT_EQ(desc.substr(12, 2), "CV");
  EXPECT_EQ(getI16(desc, 9), 10);
  EXPECT_EQ(getI16(desc, 14), 2);
  EXPECT_EQ(getI16(desc, 16), 2);
  EXPECT_EQ(S.DIRTY, -1);
}

TEST_F(Combine, SaveReplacesTheCombinedEntryNotAFieldOfTheSameName) {
  addCombined("CITYST", kHorizontal, partsOf({field("CITY", 1, 10, 15)}));
  // A dictionary field of the same name ahead of it (a file joined later brought one).
  S.WGFLD(1, 1) = "CITYST";
  const std::string dictionary = S.WGDESC(1, 1);
  play("{Enter}{Enter}{Home}{Down}{Enter}{Esc}{Enter}{Esc}");
  EXPECT_EQ(S.WGDESC(1, 1), dictionary);
  EXPECT_EQ(S.WGDESC(1, 4).substr(12, 2), "CV");
  EXPECT_EQ(S.WGNFLD[1], 4);
}

TEST_F(Combine, CancelKeepsTheFieldAsItWas) {
  addCombined("CITYST", kHorizontal, partsOf({field("CITY", 1, 10, 15)}));
  const VxState before = S;
  play("{Enter}{Enter}{Del}{Esc}{Down}{Enter}{Esc}");
  EXPECT_EQ(saveState(S), saveState(before));
}

TEST_F(Combine, SameFieldKeepsItsParametersAnotherResetsThem) {
  addCombined("CITYST", kHorizontal, partsOf({field("CITY", 3, 5, 15, kCutNo, "XXXXX")}));
  // Enter on row 1: CITY is preselected; Enter, then Esc at the start byte and at the list.
  play("{Enter}{Enter}{Enter}{Enter}{Esc}{Esc}{Esc}{Enter}{Esc}");
  EXPECT_EQ(parsePart(savedParts()[1]), field("CITY", 3, 5, 15, kCutNo, "XXXXX"));
  // The same with CUST_NAME chosen instead.
  play("{Enter}{Enter}{Enter}{Up}{Enter}{Esc}{Esc}{Esc}{Enter}{Esc}");
  EXPECT_EQ(parsePart(savedParts()[1]), field("CUST_NAME", 1, 30, 30));
}

TEST_F(Combine, FormatSetsThePrintLength) {
  addCombined("CITYST", kHorizontal, partsOf({field("CITY", 1, 5, 15)}));
  play("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}###,###.##XX{Enter}{Esc}{Enter}{Esc}");
  EXPECT_EQ(parsePart(savedParts()[1]), field("CITY", 1, 12, 15, kCutYes, "###,###.##XX"));
}

TEST_F(Combine, NumbersOutOfRangeAreEnteredAgain) {
  addCombined("CITYST", kHorizontal, partsOf({field("STATE", 1, 2, 2)}));
  // Start 5 of a 2-byte field, then 2; length 3 of the 1 byte left, then 1.
  Recorder& rec = play(
      "{Enter}{Enter}{Enter}{Enter}5{Enter}{Esc}2{Enter}3{Enter}{Esc}{Enter}{Enter}{Enter}{Esc}{"
      "Enter}{Esc}");
  EXPECT_TRUE(showed(rec, "Please enter a number between 1 and 2."));
  EXPECT_TRUE(showed(rec, "Please enter a number between 1 and 1."));
  EXPECT_TRUE(showed(rec, "Please enter starting byte (Range: 1-2)"));
  EXPECT_TRUE(showed(rec, "Please enter bytes to print (Range: 1-1)"));
  EXPECT_EQ(parsePart(savedParts()[1]), field("STATE", 2, 1, 2));
}

TEST_F(Combine, VerticalCombinedFieldIsNoPart) {
  add("CITYST", 14, "CH");
  add("ADDRESS", 30, "CV");
  // The fifth entry is refused, the fourth taken.
  Recorder& rec = play(
      "x{Enter}{Enter}d{End}{Enter}{Esc}{Up}{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}{Enter}{Esc}");
  EXPECT_TRUE(showed(rec, "You may not select a vertically combined field."));
  EXPECT_EQ(parsePart(savedParts()[1]), field("CITYST", 1, 14, 14));
}

TEST_F(Combine, PartListKeys) {
  CfParts full;
  for (int i = 1; i <= kMaxParts; ++i)
    full[i] = partRecord(constant(std::string(1, char('a' + i - 1))));
  addCombined("FULL", kVertical, full);
  // Ins refused on a full list; Del on row 1; then Down through the rows to the save choice.
  std::string keys = "{Enter}{Enter}{Ins}{Esc}{Del}";
  for (int i = 0; i < 11; ++i) keys += "{Down}";
  Recorder& rec = play(keys + "{Down}{Down}{Esc}{Enter}{Esc}");
  EXPECT_TRUE(showed(rec, "Inserting a new field here would result in loss of your last"));
  CfParts want;
  for (int i = 1; i < kMaxParts; ++i) want[i] = full[i + 1];
  EXPECT_EQ(savedParts(), want);
  // Row 12 is the last filled one; Down on the empty row 13 beeps and stays there.
  const auto& waits = rec.waits;
  const auto& onEmpty = waits[waits.size() - 4];
  const auto& after = waits[waits.size() - 3];
  EXPECT_EQ(text(onEmpty.screen, 22, 4, 1), "►");
  EXPECT_EQ(text(after.screen, 22, 4, 1), "►");
  EXPECT_EQ(after.beeps, onEmpty.beeps + 1);
}

TEST_F(Combine, DownFromAFilledLastRowOpensTheSaveChoice) {
  CfParts full;
  for (int i = 1; i <= kMaxParts; ++i) full[i] = partRecord(constant("t"));
  addCombined("FULL", kHorizontal, full);
  std::string keys = "{Enter}{Enter}";
  for (int i = 0; i < 13; ++i) keys += "{Down}";
  Recorder& rec = play(keys + "{Esc}{Esc}{Down}{Enter}{Esc}");
  // Waits: the two lists, rows 1 to 13, then the save choice.
  ASSERT_GE(rec.waits.size(), 16u);
  const auto& atSave = rec.waits[15];
  EXPECT_TRUE(text(atSave.screen, 14, 1, 80).find("Save changes to field") != std::string::npos);
  EXPECT_EQ(text(atSave.screen, 22, 4, 1), "►");
}

TEST_F(Combine, InsertPushesRowsDown) {
  addCombined("TWO", kHorizontal, partsOf({constant("a"), constant("b")}));
  play("{Enter}{Enter}{Down}{Ins}{Esc}{Enter}{Esc}");
  CfParts want = partsOf({constant("a"), constant("b")});
  want[3] = want[2];
  want[2].clear();
  EXPECT_EQ(savedParts(), want);
}

TEST_F(Combine, TextFillingTheWholeEntryKeepsAllEightyCharacters) {
  addCombined("LONG", kHorizontal, partsOf({constant("x")}));
  const std::string full(80, 'a');
  play("{Enter}{Enter}t" + full + "{Enter}{Enter}{Esc}{Enter}{Esc}");
  EXPECT_EQ(parsePart(savedParts()[1]), constant(full));
}

TEST_F(Combine, FieldOfNoBytesCanBeLeftWithEsc) {
  // A combined field saved without parts is 0 bytes wide: no start lies in 1..0.
  addCombined("EMPTY", kHorizontal, CfParts{});
  Recorder& rec = play("{Down}{Enter}USE{Enter}{Enter}de{Enter}{Esc}{Esc}{Esc}{Enter}{Esc}");
  EXPECT_TRUE(showed(rec, "Please enter starting byte (Range: 1-0)"));
  EXPECT_FALSE(showed(rec, "Please enter a number between 1 and 0."));
  ASSERT_EQ(S.CFCOUNT[1], 2);
  EXPECT_EQ(S.CF(1, 2), "USE");
  const CfPart part = parsePart(savedParts(2)[1]);
  EXPECT_EQ(part.source, "EMPTY");
  EXPECT_EQ(part.printLen, 0);
}

TEST_F(Combine, TenFieldsAreTheLimitForNewOnes) {
  for (int n = 1; n <= kMaxCombined; ++n)
    addCombined("C" + std::to_string(n), kHorizontal, partsOf({constant("x")}));
  Recorder& rec = play("{Down}{Enter}{Esc}");
  EXPECT_TRUE(showed(rec, "Maximum of 10 combined fields for"));
  EXPECT_EQ(S.CFCOUNT[1], 10);
  // Editing the tenth still works.
  play("{Enter}{End}{End}{Enter}{Enter}t{BS}y{Enter}{Enter}{Esc}{Enter}{Esc}");
  EXPECT_EQ(parsePart(savedParts(10)[1]), constant("y"));
}

TEST_F(Combine, FullFieldListRefusesANewField) {
  addCombined("ONE", kHorizontal, partsOf({constant("x")}));
  while (S.WGNFLD[1] < kMaxFields) add("F" + std::to_string(S.WGNFLD[1]), 4);
  Recorder& rec = play("{Down}{Enter}{Esc}");
  EXPECT_TRUE(showed(rec, "Maximum of 250 fields for this"));
  EXPECT_EQ(S.CFCOUNT[1], 1);
}

TEST_F(Combine, LineItemGroupIsItsOwn) {
  S.CURGRP = 2;
  S.WGNFLD[2] = 1;
  S.WGFLD(2, 1) = "QTY";
  S.WGDESC(2, 1) = std::string(9, '\0') + mki(8) + std::string(1, '\0') + "X ";
  play("Q{Enter}{Enter}d{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}{Enter}{Esc}");
  EXPECT_EQ(S.CFCOUNT[1], 0);
  ASSERT_EQ(S.CFCOUNT[2], 1);
  EXPECT_EQ(cfParts(S.CF(4, 1))[1], partRecord(field("QTY", 1, 8, 8)));
  EXPECT_EQ(S.WGFLD(2, 2), "Q");
}

}  // namespace
}  // namespace orv
