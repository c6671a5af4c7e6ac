// The records of a stored form: each record type read back as it was written, the layouts
// byte for byte, and damaged records read as far as they are whole and named as damaged.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "forms/combined.h"
#include "forms/element.h"
#include "forms/formula_def.h"
#include "forms/join.h"
#include "tests/forms/combined_parts.h"

namespace orv {
namespace {

// Builds records with the writers, compares them with bytes put together by hand, and reads them
// back through the parsers. Elements, combined-field parts, formulas and joins share one pattern:
// a fixed head holding the text lengths, then the texts with nothing between them. A combined
// field wraps part records in slots, each with its own length. The parsers return what they can
// from a damaged record, while the fault functions return an empty string for a whole record and a
// message otherwise.
TEST(ElementRecords, RoundTripAndLayout) {
  const Elem cases[] = {
      {},
      {3, 12, 20, 11, "X ", 4, "CUST_NAME", "", "", 0},
      {1, 140, 15, 32, "F ", 9, "EXTENDED", "-###,###.##", "Heading", 7},
      {66, 1, 10, 0, "CV", 2, "ADDRESS", "", "Body Text", 0},
  };
  for (const Elem& e : cases) {
    const std::string rec = elemRecord(e);
    // The head is 20 bytes whatever the texts are, so the default element with its empty texts is
    // just the head.
    EXPECT_EQ(rec.size(), 20 + e.name.size() + e.format.size() + e.tag.size()) << e.name;
    EXPECT_EQ(parseElem(rec), e) << e.name;
    EXPECT_EQ(elemFault(rec), "") << e.name;
    EXPECT_EQ(elemName(rec), e.name);
  }
  const std::string rec = elemRecord(cases[2]);
  // Five 2-byte integers, two characters and four more integers make the 20 bytes. The 8 and 11
  // are the lengths of "EXTENDED" and "-###,###.##"; the closing pair is the length of "Heading"
  // and the element's last member, both 7 here.
  EXPECT_EQ(rec.substr(0, 20), mki(1) + mki(140) + mki(8) + mki(15) + mki(32) + "F " + mki(11) +
                                   mki(9) + mki(7) + mki(7));
}

TEST(CombinedRecords, RoundTrip) {
  const CfPart parts[] = {field("CITY", 3, 10, 15, kCutNo, "!!!"), constant(", "),
                          field("AMOUNT", 1, 12, 8, kCutYes, "###,###.##")};
  for (const CfPart& p : parts) {
    EXPECT_EQ(parsePart(partRecord(p)), p) << p.source;
    EXPECT_EQ(partFault(partRecord(p)), "") << p.source;
  }
  // Both orientations are tried because the head is filled differently for each, while the slots
  // must read back the same.
  for (int orientation : {kHorizontal, kVertical}) {
    const CfParts slots = partsOf({parts[0], parts[1], parts[2]});
    const std::string def = cfDefinition(orientation, slots);
    EXPECT_EQ(cfOrientation(def), orientation);
    EXPECT_EQ(cfParts(def), slots);
    EXPECT_EQ(cfFault(def), "");
  }
}

TEST(CombinedRecords, PartRecordLayout) {
  const std::string rec = partRecord(field("CITY", 3, 10, 15, kCutNo, "!!!"));
  // The head is 13 bytes, six integers and one byte; its third and fourth integers, 4 and 3, are
  // the lengths of "CITY" and "!!!".
  EXPECT_EQ(rec, mki(3) + mki(10) + mki(4) + mki(3) + mki(0) + mki(15) + "\2" + "CITY!!!");
  EXPECT_EQ(parsePart(rec), field("CITY", 3, 10, 15, kCutNo, "!!!"));
  EXPECT_TRUE(parsePart(partRecord(constant(", "))).isText());
}

TEST(CombinedRecords, WidthAndLengthsByOrientation) {
  const CfParts parts =
      partsOf({field("CITY", 1, 10, 15), constant(", "), field("STATE", 1, 2, 2)});
  const std::string across = cfDefinition(kHorizontal, parts);
  EXPECT_EQ(across[0], kHorizontal);
  // Side by side the lengths add up: 10 for CITY, 2 for the constant and 2 for STATE.
  EXPECT_EQ(getI16(across, 1), 14);
  // The 24 bytes after the width stay zero in a horizontal field, and its descriptor ends at "CH"
  // without them.
  EXPECT_EQ(across.substr(3, 24), std::string(24, '\0'));
  EXPECT_EQ(cfDescriptor(across), std::string(9, '\0') + mki(14) + std::string(1, '\0') + "CH");

  const std::string down = cfDefinition(kVertical, parts);
  // Stacked parts are not added up: 10 is the length of CITY alone. The 2 and 2 of the other parts
  // go into the table that follows, which the vertical descriptor repeats after "CV".
  EXPECT_EQ(getI16(down, 1), 10);
  std::string lengths = mki(2) + mki(2) + std::string(20, '\0');
  EXPECT_EQ(down.substr(3, 24), lengths);
  EXPECT_EQ(cfDescriptor(down),
            std::string(9, '\0') + mki(10) + std::string(1, '\0') + "CV" + lengths);

  // Slots from byte 28: length and record, empty slots as a zero length.
  std::string slots;
  // An empty slot still writes its 2-byte zero, so a definition with three parts carries the slots
  // of the unused ones too.
  for (const std::string& rec : parts) slots += mki(rec.size()) + rec;
  EXPECT_EQ(down.substr(27), slots);
  EXPECT_EQ(cfParts(down), parts);
}

TEST(CombinedRecords, DamagedDefinitionsGiveWhatLiesInside) {
  const CfParts parts = partsOf({field("CITY", 1, 10, 15), constant(", ")});
  const std::string def = cfDefinition(kHorizontal, parts);
  // Parts are numbered from 1, so this is the first slot as it stands right after the 27-byte
  // head.
  const std::string first = mki(parts[1].size()) + parts[1];
  const struct {
    std::string def;
    int whole;  // parts that come back whole
  } cases[] = {
      {"", 0},
      {def.substr(0, 27), 0},
      {def.substr(0, 27) + first, 1},
      {def.substr(0, 27) + first + mki(-5) + "junk", 1},
      {def.substr(0, 27) + first + mki(500) + "'x", 1},
  };
  for (const auto& c : cases) {
    CfParts got = cfParts(c.def);
    for (int i = 1; i <= c.whole; ++i) EXPECT_EQ(got[i], parts[i]) << c.def.size();
    // Slot whole + 1 is passed over because it is the one that may be damaged, as with the length
    // of 500 over two bytes of data; the slots after it must be empty.
    for (int i = c.whole + 2; i <= kMaxParts; ++i) EXPECT_TRUE(got[i].empty()) << i;
  }
  // A record whose lengths reach past its end.
  std::string rec = partRecord(field("CITY", 1, 4, 15, kCutYes, "##"));
  // Offset 4 holds the source length. With 300 in place of 4 the source takes all the text that is
  // left, "CITY##", and nothing remains for the format.
  putI16(rec, 4, 300);
  EXPECT_EQ(parsePart(rec).source, "CITY##");
  EXPECT_EQ(parsePart(rec).format, "");
  EXPECT_EQ(parsePart(std::string("\1", 1)).source, "");
}

TEST(FormulaRecords, DefinitionStringAndDescriptor) {
  const std::string def = FORMDEF("[QUANTITY]*[UNIT PRICE]  ", "-###.## ");
  // Trailing blanks are dropped before the lengths are taken: 23 for the expression and 7 for the
  // format.
  EXPECT_EQ(def, mki(23) + mki(7) + "[QUANTITY]*[UNIT PRICE]-###.##");
  FormulaDef back = FORMREAD(def);
  EXPECT_EQ(back.expression, "[QUANTITY]*[UNIT PRICE]");
  EXPECT_EQ(back.format, "-###.##");
  // Damaged definitions read what is there.
  const struct {
    std::string def, expression, format;
  } cases[] = {
      {"", "", ""},
      {mki(10) + mki(3) + "[A]", "[A]", ""},
      {mki(3) + mki(10) + "[A]##", "[A]", "##"},
      {mki(-4) + mki(2) + "##", "", "##"},
  };
  // A length is cut to the text that is there: 10 over "[A]" gives "[A]" and an empty format. A
  // negative one counts as zero, so after -4 the format starts right behind the two lengths.
  for (const auto& c : cases) {
    FormulaDef d = FORMREAD(c.def);
    EXPECT_EQ(d.expression, c.expression);
    EXPECT_EQ(d.format, c.format);
  }
  // Just the format's length, 15, goes into the descriptor; the format text does not.
  EXPECT_EQ(FORMDESC("-###,###,###.##"),
            std::string(9, '\0') + mki(15) + std::string(1, '\0') + "F");
}

TEST(JoinRecords, Definition) {
  // The file name loses its two trailing blanks but keeps the inner ones, which gives 18. The key
  // number and three lengths follow the "J", so the texts start after 9 bytes.
  EXPECT_EQ(JOINDEF(1, "ARCUST  -CUSTOMERS  ", "CUSTOMER NUMBER", "[SORT NAME]"),
            "J" + mki(1) + mki(18) + mki(15) + mki(11) + "ARCUST  -CUSTOMERS" + "CUSTOMER NUMBER" +
                "[SORT NAME]");
}

TEST(FormulaRecords, RoundTrip) {
  const FormulaDef cases[] = {{"[A]", "###"}, {"([QTY] * [PRICE]) / 100", "-###,###.##"}, {"1", ""}};
  for (const FormulaDef& d : cases) {
    // These texts end without blanks; others would come back trimmed and not compare equal.
    EXPECT_EQ(FORMREAD(FORMDEF(d.expression, d.format)), d) << d.expression;
    EXPECT_EQ(formulaFault(FORMDEF(d.expression, d.format)), "") << d.expression;
  }
}

TEST(JoinRecords, RoundTrip) {
  const JoinDef cases[] = {{1, "ARCUST  -CUSTOMERS", "CUSTOMER NUMBER", "[SORT NAME]"},
                           {0, "ARTERMS -TERMS CODES", "TERMS CODE", ""}};
  for (const JoinDef& j : cases) {
    const std::string def = JOINDEF(j.key, j.file, j.field, j.index);
    EXPECT_EQ(parseJoin(def), j) << j.file;
    EXPECT_EQ(joinFault(def), "") << j.file;
  }
}

// Each codec names a record that is cut short, too long or of another kind.
TEST(FormRecords, DamagedRecordsAreNamed) {
  const std::string elem = elemRecord({1, 2, 3, 0, "X ", 1, "NAME", "##", "Tag", 0});
  const std::string part = partRecord(field("CITY", 1, 4, 15));
  const std::string def = cfDefinition(kHorizontal, partsOf({field("CITY", 1, 4, 15)}));
  const std::string formula = FORMDEF("[A] + 1", "###");
  const std::string join = JOINDEF(1, "ARCUST", "CUSTOMER NUMBER", "[SORT NAME]");
  std::string vertical = def;
  vertical[0] = 3;
  std::string badPart = def;
  // Past the head, the slot's length and the part's first two integers. The slot length stays
  // right, so the fault is found inside the part record and reported with the part's number in
  // front.
  putI16(badPart, kCfHead + 2 + 4, 40);  // the first part's source length
  // The cuts fall just beside a boundary: 19 of an element's 20 head bytes, 12 of a part's 13, 8
  // of a join's 9. Dropping a definition's last byte cuts the length of empty slot 13, while
  // keeping 30 bytes leaves slot 1 its length and one byte of its record.
  const struct {
    std::string what, fault;
  } cases[] = {
      {elemFault(elem.substr(0, 19)), "an element record shorter than its head"},
      {elemFault(elem.substr(0, elem.size() - 1)),
       "an element record whose lengths do not match its size"},
      {elemFault(elem + "x"), "an element record whose lengths do not match its size"},
      {partFault(part.substr(0, 12)), "a part record shorter than its head"},
      {partFault(part + "x"), "a part record whose lengths do not match its size"},
      {cfFault(def.substr(0, 26)), "a combined-field definition shorter than its head"},
      {cfFault(vertical), "a combined field neither horizontal nor vertical"},
      {cfFault(def.substr(0, def.size() - 1)), "part 13 runs past the end of its definition"},
      {cfFault(def.substr(0, 30)), "part 1 runs past the end of its definition"},
      {cfFault(badPart), "part 1: a part record whose lengths do not match its size"},
      {cfFault(def + "xx"), "bytes after the last part of a combined field"},
      {formulaFault("\1"), "a formula definition shorter than its lengths"},
      {formulaFault(formula + " "), "a formula definition whose lengths do not match its size"},
      {joinFault("X" + join.substr(1)), "not a join definition"},
      {joinFault(join.substr(0, 8)), "not a join definition"},
      {joinFault(join.substr(0, join.size() - 2)),
       "a join definition whose lengths do not match its size"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.what, c.fault);
}

}  // namespace
}  // namespace orv
