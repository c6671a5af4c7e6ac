// The stored page without the designer: a page read back from its stream as it was, the prior
// geometry where the stream has none, and the problems check finds in a page.
#include "forms/page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/bytes.h"
#include "forms/combined.h"
#include "forms/element.h"
#include "forms/formula_def.h"
#include "forms/join.h"
#include "tests/forms/combined_parts.h"

namespace orv {
namespace {

// The print length is fixed at 10, and a call without fieldNo stores the number 0, so the damage
// cases further down give just the place, type and name under test.
std::string elem(int line, int col, const std::string& type, const std::string& name,
                 int fieldNo = 0) {
  Elem e;
  e.line = line, e.col = col, e.type = type, e.name = name, e.printLen = 10, e.fieldNo = fieldNo;
  return elemRecord(e);
}

// A page with an item of every kind; the combined element's number is the one a read gives it.
StoredPage fullPage() {
  StoredPage p;
  p.geometry = {4, 3, 2, 40};
  p.text(1, 1) = "INVOICE";
  p.text(3, 3) = "Thank you";
  p.fileCount[1] = 2;
  p.files(1, 1) = "ARJCHDR -VANTORIX", p.files(1, 2) = "ARCUST  -CUSTOMERS";
  p.joins(1, 2) = JOINDEF(1, "ARCUST  -CUSTOMERS", "CUSTOMER NUMBER", "[SORT NAME]");
  p.fileCount[2] = 1;
  p.files(2, 1) = "ARJCLIN -JC_INV_SCR3";
  p.combined(1, 1) = "CITY LINE";
  // Names stand in the row of the group's number and definitions two rows below: group 1 uses rows
  // 1 and 3 here, group 2 uses rows 2 and 4 of formulas.
  p.combined(3, 1) = cfDefinition(kHorizontal, partsOf({field("CITY", 1, 15, 15), constant(", ")}));
  p.fields[1].push_back({40, {"CITY LINE", cfDescriptor(p.combined(3, 1))}});
  p.formulas(2, 1) = "MARGIN";
  p.formulas(4, 1) = FORMDEF("[EXTENSION] - [COST]", "-###.##");
  p.fields[2].push_back({31, {"MARGIN", FORMDESC("-###.##")}});
  // CITY LINE carries 1, its place in the group's combined list, and not the 40 of its entry in
  // fields. MARGIN on the next line does carry the number of its entry, 31.
  p.elements[1] = {elem(1, 60, "X ", "INVOICE NUMBER", 14), elem(2, 5, "CH", "CITY LINE", 1)};
  p.elements[2] = {elem(1, 1, "F ", "MARGIN", 31)};
  p.ruler = std::string(20, ' ') + kTabStop;
  p.printCode[2] = 12, p.tag[3] = "Footer";
  p.style = "INVOICE", p.printOption = "\x01";
  return p;
}

TEST(StoredPage, ReadsBackAsWritten) {
  const StoredPage p = fullPage();
  const std::string stream = pageStream(p);
  EXPECT_EQ(stream.size() % kPagePart, 0u);
  const PageReading r = readPage(stream);
  EXPECT_TRUE(r.whole);
  EXPECT_EQ(r.page, p);
  // Comparing the bytes as well as the struct shows that writing a page that was read back changes
  // nothing in the stream.
  EXPECT_EQ(pageStream(r.page), stream);
  // An empty page is one part; a page without records reads as an empty page, whole.
  EXPECT_EQ(pageStream(StoredPage()).size(), size_t(kPagePart));
  EXPECT_TRUE(readPage("").whole);
}

TEST(StoredPage, GeometryAndDamage) {
  // Each of the four numbers differs from fullPage's 4, 3, 2 and 40, so the result tells which
  // geometry the read took.
  const PageGeometry prior{10, 2, 3, 60};
  const std::string good = pageStream(fullPage());
  std::string badHeader = good;
  putI16(badHeader, 5, 200);  // header lines no window can have
  // The cut falls at the first "99" in the stream. Content added to fullPage that puts a "99"
  // earlier would move the cut, perhaps into the page header, whose geometry this case expects to
  // survive.
  const std::string noEnd = good.substr(0, good.find("99"));
  const struct {
    std::string stream;
    bool whole;
    PageGeometry geometry;
  } cases[] = {
      {"", true, prior},
      {std::string(kPagePart, ' '), false, prior},  // no page header
      {badHeader, false, prior},
      {noEnd, false, fullPage().geometry},
      {good, true, fullPage().geometry},
  };
  for (const auto& c : cases) {
    const PageReading r = readPage(c.stream, prior);
    EXPECT_EQ(r.whole, c.whole) << c.stream.size();
    EXPECT_EQ(r.page.geometry, c.geometry) << c.stream.size();
  }
  // What the damaged header's page keeps: the items, read against the prior geometry.
  const PageReading r = readPage(badHeader, prior);
  EXPECT_EQ(r.page.text(1, 1), "INVOICE");
  EXPECT_EQ(r.page.elements[1].size(), 2u);
}

TEST(StoredPage, CombinedElementsAreTiedByName) {
  StoredPage p = fullPage();
  p.elements[1][1] = elem(2, 5, "CH", "CITY LINE", 7);  // a stale number
  // The stored 7 gives way to 1, the position of the combined field with the element's name.
  EXPECT_EQ(parseElem(readPage(pageStream(p)).page.elements[1][1]).fieldNo, 1);
}

TEST(StoredPage, CheckNamesWhatCannotPrint) {
  Arr1<FieldList, kGroups> fields;
  // The type code stands at offset 12 of a descriptor, so twelve zero bytes come before it.
  const std::string dict = std::string(12, '\0') + "X ";
  // CITY LINE is missing from this list and the undamaged page still passes: check finds combined
  // fields by the names in the page itself, which is why renaming one to CITY ROW breaks its
  // element.
  fields[1] = {{"INVOICE NUMBER", dict}, {"CITY", dict}, {"CUSTOMER NUMBER", dict}};
  fields[2] = {{"EXTENSION", dict}, {"COST", dict}, {"MARGIN", FORMDESC("-###.##")}};
  // The undamaged page must give no problem at all, or a case below could pass on a message its
  // damage did not cause.
  EXPECT_EQ(check(fullPage(), fields), std::vector<std::string>{});

  // Each damage is a lambda without captures, so it converts to a plain function pointer. The
  // formula case counts characters from 1: "[EXTENSION]" takes 1 to 11 and the star is 13, so the
  // unknown [RATE] starts at 15.
  const struct {
    void (*damage)(StoredPage&);
    const char* problem;
  } cases[] = {
      {[](StoredPage& p) { p.elements[1][0].pop_back(); },
       "the header window: an element record whose lengths do not match its size"},
      {[](StoredPage& p) { p.elements[2][0] = elem(3, 1, "F ", "MARGIN"); },
       "the line-item window's element MARGIN is on line 3, outside its lines 1..2"},
      {[](StoredPage& p) { p.elements[1][0] = elem(1, 1, "X ", "PO NUMBER"); },
       "the header window's element PO NUMBER names a field its group does not have"},
      {[](StoredPage& p) { p.elements[2][0] = elem(1, 1, "X ", "MARGIN"); },
       "the line-item window's element MARGIN names a field its group does not have"},
      {[](StoredPage& p) { p.combined(1, 1) = "CITY ROW"; },
       "the header window's element CITY LINE names a field its group does not have"},
      {[](StoredPage& p) { p.elements[1][0] = elem(1, 1, "X ", "\xe4(EXTENSION)"); },
       "the header window's element \xe4(EXTENSION) is a line-item total outside the footer"},
      {[](StoredPage& p) { p.joins(1, 2) = JOINDEF(1, "ARCUST", "CUST NO", ""); },
       "the header and footer group: file ARCUST  -CUSTOMERS is joined by CUST NO, which is not a "
       "field of the group"},
      {[](StoredPage& p) { p.joins(1, 2).pop_back(); },
       "the header and footer group: file ARCUST  -CUSTOMERS: a join definition whose lengths do "
       "not match its size"},
      {[](StoredPage& p) {
         // STATE is not among the header group's fields above, whereas the CITY it replaces is.
         p.combined(3, 1) = cfDefinition(kVertical, partsOf({field("STATE", 1, 2, 2)}));
       },
       "the header and footer group: combined field CITY LINE takes STATE, which is not a field "
       "of the group"},
      {[](StoredPage& p) { p.combined(3, 1).resize(20); },
       "the header and footer group: combined field CITY LINE: a combined-field definition "
       "shorter than its head"},
      {[](StoredPage& p) { p.formulas(4, 1) = FORMDEF("[EXTENSION] * [RATE]", "###"); },
       "the line-item group: formula MARGIN does not compile (character 15)"},
      {[](StoredPage& p) { p.formulas(4, 1) += "x"; },
       "the line-item group: formula MARGIN: a formula definition whose lengths do not match its "
       "size"},
  };
  for (const auto& c : cases) {
    // Every case starts from a new page, so no damage carries over into the next one.
    StoredPage p = fullPage();
    c.damage(p);
    const std::vector<std::string> problems = check(p, fields);
    // The message may stand anywhere in the list, because one damage can lead to more than one
    // problem.
    EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end())
        << c.problem << "\n got: " << (problems.empty() ? "nothing" : problems.front());
  }
}

}  // namespace
}  // namespace orv
