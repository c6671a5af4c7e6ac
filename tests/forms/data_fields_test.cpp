/*
 * Drives the field list, the parameters window and the totals picker with scripted keys and checks
 * what they leave in the shared editor state S. SetUp fills both field groups, choose() puts a
 * field into S.CURELEM, and PARMWIN then edits or keeps that record, so the parameter tests must
 * choose a field first. Results are read back by parsing CURELEM, while recorded key waits supply
 * the screens for the messages and the drawn window. ACTIVE and DIRTY tell a completed choice (-1)
 * from one that was refused or left with Esc, so tests clear them before the step they judge.
 */
#include "editor/data_fields.h"
#include "base/pad.h"

#include "base/bytes.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/form.h"
#include "editor/totals.h"
#include "forms/element.h"
#include "runtime/screen.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

// Builds a field descriptor by position. With two-byte mki values the type is at byte 6, the size
// at byte 9 and the code from byte 12. The NUL is added as a char, because a "\0" literal would
// append nothing and shift the code.
std::string desc(int type, int size, const std::string& code) {
  return mki(1) + mki(0) + mki(0) + static_cast<char>(type) + mki(0) + mki(size) + '\0' + code;
}

// A form whose groups hold fields of every kind, the cursor at line 2, column 9.
class DataElements : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    CLRSTD();
    S.HELPLINE = "element help";
    S.RESWIN = 1;
    DEFGEOM(S);
    CLEARFORM(S);  // the system default fields first: "@Date" is field 1 of both groups
    S.TAGLIST[2] = "Heading";
    // Both groups get the same six fields after their defaults, but under different numbers: 14 to
    // 19 in group 1, which has 13 defaults, and 11 to 16 in group 2, which has 10.
    for (int g = 1; g <= 2; ++g) {
      add(g, "CUSTNAME", desc(0, 25, "X "));
      add(g, "QTY", desc(1, 2, "X "));
      add(g, "AMOUNT~DUE", desc(0, 12, "X "));
      add(g, "PRICE", desc(9, 8, "X "));
      add(g, "NAMEADDR", desc(0, 0, "CV"));
      add(g, "EXTPRICE", desc(0, 0, "F "));
    }
    // Slot 3 is deliberate: an element for a combined field carries this slot as its field number,
    // not its place in the field list.
    S.CF(1, 3) = "NAMEADDR";
    // The two leading integers are the lengths of the expression and of the format: 5 and 6 split
    // the text into "Q*P*2" and "##.###". Group 2 gets another format, so a result shows which
    // group's formula was read.
    S.FORMULA(1, 1) = "EXTPRICE", S.FORMULA(3, 1) = mki(5) + mki(6) + "Q*P*2##.###";
    S.FORMULA(2, 1) = "EXTPRICE", S.FORMULA(4, 1) = mki(3) + mki(4) + "Q*P#.##";
    S.CURWIN = 1, S.CURGRP = 1;
    S.WPOS(1, 2) = 2, S.HPOS[2] = 9;
  }
  void add(int g, const std::string& name, const std::string& d) {
    int n = ++S.WGNFLD[g];
    S.WGFLD(g, n) = name, S.WGDESC(g, n) = d;
  }
  // Chooses entry n of the field list, opened from its top.
  void choose(int n) {
    // The list otherwise reopens at the last choice, and the count of Downs would be wrong. From
    // the top, entry 14 takes 13 Downs.
    FIELDLISTRESET();
    std::string k;
    for (int i = 1; i < n; ++i) k += "{Down}";
    keys(k + "{Enter}");
    EXPECT_EQ(DATAFIELD(S), std::nullopt);
  }
  // The window is 76 cells wide from screen column 3; at() throws if the run had fewer key waits
  // than expected.
  static std::string row(const Recorder& rec, size_t wait, int r) {
    return text(rec.waits.at(wait).screen, r, 3, 76);
  }
  VxState S;
};

TEST_F(DataElements, NewElementDefaults) {
  const int sys = 13;  // system default fields of group 1
  // The entry is the place in the list and fieldNo the number stored in the element; they part for
  // NAMEADDR, entry 18 but number 3. A format sets the print length ("-##,###" gives 7), while
  // CUSTNAME, without one, takes its size of 25.
  const struct {
    int entry;
    const char* name;
    const char* format;
    int printLen, fieldNo;
    const char* type;
    const char* typeName;
  } cases[] = {
      {sys + 1, "CUSTNAME", "", 25, sys + 1, "X ", "STRING (length = 25)"},
      {sys + 2, "QTY", "-##,###", 7, sys + 2, "X ", "INTEGER"},
      {sys + 3, "AMOUNT~DUE", "-###,###,###.##", 15, sys + 3, "X ", "FREE FORM NUMERIC"},
      {sys + 4, "PRICE", "-###,###,###.##", 15, sys + 4, "X ", "DOUBLE PRECISION"},
      {sys + 5, "NAMEADDR", "", 0, 3, "CV", "COMBINED VERTICAL"},
      {sys + 6, "EXTPRICE", "##.###", 6, sys + 6, "F ", "FORMULA"},
      {1, "@Date", "", 6, 1, "S ", "SYSTEM DEFAULT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that values left by the one before cannot satisfy the checks.
    S.ACTIVE = 0, S.DIRTY = 0, S.CURELEM.clear();
    choose(c.entry);
    Elem e = parseElem(S.CURELEM);
    EXPECT_EQ(e.line, 2);
    EXPECT_EQ(e.col, 9);
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.format, c.format);
    EXPECT_EQ(e.printLen, c.printLen);
    EXPECT_EQ(e.printCode, 0);
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.fieldNo, c.fieldNo);
    EXPECT_EQ(e.tag, "");
    // A record is 20 fixed bytes plus its texts, and a new element has no tag yet: QTY takes 20 +
    // 3 + 7 = 30.
    EXPECT_EQ(S.CURELEM.size(), 20 + e.name.size() + e.format.size());
    EXPECT_EQ(fieldTypeName(S, S.CURELEM), c.typeName);
    EXPECT_EQ(S.ACTIVE, -1);
    EXPECT_EQ(S.DIRTY, -1);
    EXPECT_EQ(S.ELEMHELP, "element help");
    EXPECT_EQ(S.SCRBUF, std::string(4000, ' '));
  }
}

TEST_F(DataElements, FieldListRefusalsAndEsc) {
  // While the window stays current the list opens where the last choice left it.
  choose(15);
  keys("{Enter}");
  DATAFIELD(S);
  EXPECT_EQ(elemName(S.CURELEM), "QTY");
  S.ACTIVE = 0, S.DIRTY = 0;

  keys("{Esc}");
  S.CURELEM.clear();
  EXPECT_EQ(DATAFIELD(S), std::nullopt);
  EXPECT_EQ(S.ACTIVE, 0);
  EXPECT_EQ(S.DIRTY, 0);
  EXPECT_EQ(S.CURELEM, "");

  S.ELEMCNT[1] = 50;
  Recorder& full = record("{Esc}");
  DATAFIELD(S);
  EXPECT_NE(text(full.waits.at(0).screen, 11, 1, 80).find("Maximum of 50 fields are"),
            std::string::npos);

  // The element count is still 50 here, so the message about missing fields has to come up first
  // even with the window full.
  S.WGNFLD[1] = 0;
  Recorder& none = record("{Esc}");
  DATAFIELD(S);
  std::string all;
  for (int r = 1; r <= 25; ++r) all += text(none.waits.at(0).screen, r, 1, 80);
  EXPECT_NE(all.find("No fields have been defined yet."), std::string::npos);
  EXPECT_EQ(S.ACTIVE, 0);
}

// Blanks are dropped from the stored name only: "QTY " with a blank finds nothing, although the
// stored name has three. Case counts, and 0 means not found.
TEST_F(DataElements, FindFieldByNameWithoutTrailingBlanks) {
  S.WGFLD(1, 15) = "QTY   ";
  EXPECT_EQ(FINDFLD(S, 1, "QTY"), 15);
  EXPECT_EQ(FINDFLD(S, 2, "PRICE"), 14);
  EXPECT_EQ(FINDFLD(S, 1, "qty"), 0);
  EXPECT_EQ(FINDFLD(S, 1, "QTY "), 0);
}

TEST_F(DataElements, ParametersWindowAsDrawn) {
  choose(14);  // CUSTNAME, a 25-character text
  // Esc goes from the pitch to the save choice, where Down and Enter leave without saving. Wait 0
  // therefore shows the whole window and wait 1 the choice.
  Recorder& rec = record("{Esc}{Down}{Enter}");
  PARMWIN(S);
  const std::string sp32(32, ' '), inner = "║│" + std::string(72, ' ') + "│║",
                                   outer = "║" + std::string(74, ' ') + "║";
  const std::vector<std::string> want = {
      "╔═════════════════════════╡ Data Field Parameters ╞════════════════════════╗",
      outer,
      "║  Field name:  " + PADR("CUSTNAME", 20) + std::string(39, ' ') + "║",
      outer,
      "║  Field type:  " + PADR("STRING (length = 25)", 20) + std::string(39, ' ') + "║",
      outer,
      "╟┬" + repeat("─", 72) + "┬╢",
      inner,
      "║│ Print pitch:       " + PADR("PICA", 20) + sp32 + "│║",
      inner,
      "║│ Print attribute:   " + PADR("NORMAL", 20) + sp32 + "│║",
      inner,
      "║│ Paragraph tag:     " + PADR("Body Text", 30) + std::string(22, ' ') + "│║",
      inner,
      "║│ Print format:      " + std::string(24, ' ') + "Print length:           25  │║",
      inner,
      "║│ Print on:          " + PADR("EVERY PAGE", 20) + sp32 + "│║",
      "╟┴" + repeat("─", 72) + "┴╢",
  };
  // The first wanted line is screen row 3, so the 18 lines cover rows 3 to 20; the hint in row 21
  // and the bottom border are checked apart.
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(row(rec, 0, static_cast<int>(i) + 3), want[i]) << "row " << i + 3;
  EXPECT_EQ(row(rec, 0, 22), "╚" + repeat("═", 74) + "╝");
  EXPECT_NE(row(rec, 0, 21).find("Select Pitch"), std::string::npos);
  EXPECT_EQ(text(rec.waits.at(0).screen, 25, 1, 3), "▒▒▒");
  // The choice after Esc, over the window.
  EXPECT_NE(text(rec.waits.at(1).screen, 15, 1, 80).find("Save changes"), std::string::npos);
}

TEST_F(DataElements, CancelAndUpLeaveTheRecordAsItWas) {
  choose(15);  // QTY
  const std::string before = S.CURELEM;
  // Choosing the field has set DIRTY, so it is cleared to show that a cancelled edit does not set
  // it.
  S.DIRTY = 0;
  for (const char* k : {"{Up}{Down}{Enter}",  // Up on the pitch
                        "{F8}{Enter}{F8}{Enter}{Enter}{End}9{Enter}{Enter}{Down}{Enter}"}) {  // edits
    keys(k);
    PARMWIN(S);
    EXPECT_EQ(S.CURELEM, before) << k;
    EXPECT_EQ(S.DIRTY, 0) << k;
  }
}

TEST_F(DataElements, SavedParameters) {
  const struct {
    int entry;
    const char* keys;
    // The code is ten times the attribute plus the pitch: one F8 on each gives 11, while End on
    // the pitch and one F8 on the attribute give 13.
    int printLen, code;
    const char* format;
    const char* tag;
    int pages = kEveryPage;
  } cases[] = {
      // pitch ELITE, attribute BOLD, tag Heading, format "##.#": length from the format
      {14, "{F8}{Enter}{F8}{Enter}{F8}{Enter}##.#{Enter}{Enter}{Enter}", 4, 11, "##.#", "Heading"},
      // a system field with an empty format goes on to the print length
      {1, "{Enter}{Enter}{Enter}{Enter}12{Enter}{Enter}{Enter}", 12, 0, "", "Body Text"},
      // Esc on the tag goes to the choice; Esc there goes back to the pitch
      {15, "{End}{Enter}{Enter}{Esc}{Esc}{Down}{F8}{Esc}{Enter}", 7, 13, "-##,###", "Body Text"},
      // the combined field has no format line: after the tag come the pages it prints on
      {18, "{Enter}{Enter}{Enter}{Enter}{Enter}", 0, 0, "", "Body Text"},
      // printed on the last page only, after the print length
      {14, "{Enter}{Enter}{Enter}{Enter}{Enter}{F8}{F8}{Enter}{Enter}", 25, 0, "", "Body Text",
       kLastPage},
      // Up from the length goes back to the format
      {1, "{Enter}{Enter}{Enter}{Enter}{Up}{End}#{Enter}{Enter}{Enter}", 1, 0, "#", "Body Text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    choose(c.entry);
    const Elem before = parseElem(S.CURELEM);
    S.DIRTY = 0;
    keys(c.keys);
    PARMWIN(S);
    const Elem e = parseElem(S.CURELEM);
    EXPECT_EQ(e.printLen, c.printLen);
    EXPECT_EQ(e.printCode, c.code);
    EXPECT_EQ(e.format, c.format);
    EXPECT_EQ(e.tag, c.tag);
    EXPECT_EQ(e.pages, c.pages);
    EXPECT_EQ(e.name, before.name);
    EXPECT_EQ(e.fieldNo, before.fieldNo);
    EXPECT_EQ(e.line, before.line);
    // Saving stores the tag even where it was left at "Body Text", so its length counts now. The
    // first case takes 20 + 8 + 4 + 7 = 39.
    EXPECT_EQ(S.CURELEM.size(), 20 + e.name.size() + e.format.size() + e.tag.size());
    EXPECT_EQ(S.DIRTY, -1);
    EXPECT_EQ(S.ACTIVE, -1);
  }
}

TEST_F(DataElements, Totals) {
  Recorder& header = record("{Esc}");
  EXPECT_EQ(TOTALS(S), std::nullopt);
  EXPECT_NE(text(header.waits.at(0).screen, 12, 1, 80).find("Totals must be placed in the footer"),
            std::string::npos);
  EXPECT_EQ(S.ACTIVE, 0);

  // Window 3 is the footer. CURGRP stays 1, yet the candidates come from group 2, the line items.
  S.CURWIN = 3;
  // Candidates of group 2 in field order: QTY, AMOUNT~DUE, PRICE, EXTPRICE.
  const struct {
    const char* keys;
    const char* name;
    const char* format;
    // Numbers count within group 2, so QTY is 12 here and not 15 as in group 1. EXTPRICE likewise
    // has group 2's format "#.##".
    int fieldNo;
    const char* type;
  } cases[] = {
      {"{Enter}", "\xe4(QTY)", "-##,###", 12, "X "},
      {"{Down}{Enter}", "\xe4(AMOUNT~DUE)", "-###,###,###.##", 13, "X "},
      {"{Down}{Down}{Down}{Enter}", "\xe4(EXTPRICE)", "#.##", 16, "F "},
  };
  for (const auto& c : cases) {
    keys(c.keys);
    S.ACTIVE = 0, S.DIRTY = 0;
    EXPECT_EQ(TOTALS(S), std::nullopt);
    const Elem e = parseElem(S.CURELEM);
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.format, c.format);
    EXPECT_EQ(e.printLen, static_cast<int>(std::string(c.format).size()));
    EXPECT_EQ(e.fieldNo, c.fieldNo);
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(S.ACTIVE, -1);
    EXPECT_EQ(S.DIRTY, -1);
  }
  // Only the name is set in this element, so the type has to be found through the field named
  // inside the total's parentheses.
  EXPECT_EQ(fieldTypeName(S, elemRecord(parseElem(elemRecord([] {
                            Elem e;
                            e.name = "\xe4(QTY)";
                            return e;
                          }())))),
            "INTEGER");

  keys("{Esc}");
  S.ACTIVE = 0;
  EXPECT_EQ(PICKTOTAL(S), 0);

  // Only text fields without "~" in the line-item group.
  S.WGNFLD[2] = 11;
  // A count of 11 ends the group at CUSTNAME, after its ten defaults. The numeric fields are still
  // stored in entries 12 to 16 but lie past the count, so they must not be offered.
  Recorder& none = record("{Esc}");
  EXPECT_EQ(PICKTOTAL(S), 0);
  std::string all;
  for (int r = 1; r <= 25; ++r) all += text(none.waits.at(0).screen, r, 1, 80);
  EXPECT_NE(all.find("No fields in your line-item files are available for totals."),
            std::string::npos);
}

}  // namespace
}  // namespace orv
