// The printer's rules, form by form on the demo company: combined fields and their cut rules,
// formulas, joins that find nothing, totals over several pages with page two, and the forms
// that cannot print (a faulty formula, a field the dictionary no longer has, a damaged page).
#include <gtest/gtest.h>

#include <sstream>

#include "print/output.h"
#include "recman/btrv.h"
#include "records/record_file.h"
#include "runtime/install.h"
#include "screen/message_box.h"
#include "tests/print/formfix.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"

namespace orv {
namespace {

using namespace orv::testing;

class Engine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    demo_ = makeDemo(*dir_);
    loadInstall(demo_ + "/orvane.toml");
  }
  static void TearDownTestSuite() {
    std::string k(64, ' '), d(128, ' ');
    Status st = Status::Ok;
    BTRV(Op::Stop, st, k, 0, d, 0, 1);
    delete dir_;
  }
  void SetUp() override {
    setMessageSink([this](std::string_view m) { messages.emplace_back(m); });
  }
  void TearDown() override { setMessageSink({}); }

  // The pages printed of invoices from..to as text; reports in problems.
  std::vector<std::string> print(const std::string& form, const std::string& from,
                                 const std::string& to) {
    print::PrintRequest req{form, from, to, "120624"};
    print::Output out;
    out.textFile = dir_->path() + "/out.txt";
    std::remove(out.textFile.c_str());
    ok = print::printRun(req, out, [this](std::string_view m) { problems.emplace_back(m); });
    std::vector<std::string> lines;
    std::istringstream in(readText(out.textFile));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // Page one of form over the demo's invoice files, of those line counts, built by build.
  static void storeOnePage(const std::string& form, PageGeometry g,
                           const std::function<void(FormBuilder&)>& build) {
    FormBuilder f(g.hdrLines, g.ftrLines, g.itemLines, g.pageLines);
    f.file(1, "ARJCHDR -VANTORIX");
    f.file(2, "ARJCLIN -JC_INV_SCR3");
    build(f);
    f.store(form, 1);
  }
  // A form name of this test; form names keep 40 characters.
  static std::string name(const char* what) {
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
               .substr(0, 30) +
           what;
  }

  static TempDir* dir_;
  static std::string demo_;
  std::vector<std::string> messages, problems;
  bool ok = false;
};
TempDir* Engine::dir_ = nullptr;
std::string Engine::demo_;

TEST_F(Engine, CombinedFieldsFollowTheirCutRules) {
  FormBuilder f(6, 0, 0, 6);
  f.file(1, "ARJCHDR -VANTORIX");
  f.file(2, "ARJCLIN -JC_INV_SCR3");
  // Horizontal: a cut field loses its trailing blanks; a cut text goes with a blank field
  // before it; an uncut one stays.
  f.combined(1, "CSZ", false,
             {{"BILL TO CITY", 1, 20},
              {"', '", 1, 2},
              {"BILL TO STATE", 1, 2},
              {"' '", 1, 1, false},
              {"BILL TO ZIP", 1, 10}});
  f.combined(1, "KEPT", false,
             {{"BILL TO CITY", 1, 12, false}, {"'|'", 1, 1}, {"BILL TO ZIP", 3, 3}});
  // Vertical: blank cut parts close up; an uncut blank part keeps its line.
  f.combined(1, "BLOCK", true,
             {{"BILL TO NAME", 1, 30},
              {"BILL TO ADDRESS 2", 1, 30},
              {"CSZ", 1, 34},
              {"BILL TO ADDRESS 1", 1, 30, false},
              {"'END'", 1, 3, false}});
  f.element(1, 1, 1, "CSZ", 34);
  f.element(1, 2, 1, "KEPT", 16);
  f.element(1, 3, 1, "BLOCK", 30);
  f.store(name(""), 1);
  struct Case {
    const char* invoice;
    std::vector<std::string> lines;
  } cases[] = {
      {"1001",
       {"CEDAR FALLS, IA 50613", "CEDAR FALLS |613", "HARBOR VIEW DEVELOPMENT LLC", "SUITE 210",
        "CEDAR FALLS, IA 50613", "400 MARINA BOULEVARD"}},
      {"1002",
       {"WATERLOO, IA 50701", "WATERLOO    |701", "NORTHGATE SCHOOL DISTRICT", "WATERLOO, IA 50701",
        "2200 COLLEGE STREET", "END"}},
      // Nothing but a name: the texts after blank fields go, the uncut blank part keeps its line.
      {"1004", {"", "", "WALK-IN CASH CUSTOMER", "", "END", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invoice);
    std::vector<std::string> got = print(name(""), c.invoice, c.invoice);
    ASSERT_TRUE(ok) << (problems.empty() ? "" : problems[0]);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got, c.lines);
  }
}

TEST_F(Engine, FormulasJoinsAndDivisionByZero) {
  FormBuilder f(4, 0, 0, 4);
  f.file(1, "ARJCHDR -VANTORIX");
  f.join(1, "ARCUST  -CUSTOMERS", "CUSTOMER NUMBER", 0);
  f.file(2, "ARJCLIN -JC_INV_SCR3");
  f.formula(1, "NET", "[INVOICE TOTAL] - [RETAINAGE]", "-###,###.##");
  f.formula(1, "SHARE", "[RETAINAGE] / [NET] * 100", "-###.##");
  f.formula(1, "PER LINE", "([SUBTOTAL] + [SALES TAX]) / ([LINE COUNT] - 1)", "-###,###.##");
  f.element(1, 1, 1, "NET", 11, "-###,###.##");
  f.element(1, 1, 13, "SHARE", 7, "-###.##");
  f.element(1, 1, 21, "PER LINE", 11, "-###,###.##");
  f.element(1, 2, 1, "CUSTOMER NAME", 20);
  f.element(1, 2, 22, "CREDIT LIMIT", 12);  // no format: the field's decimals, right-aligned
  f.element(1, 3, 1, "TERMS CODE", 3);
  f.element(1, 3, 5, "@Terms", 15);
  f.element(1, 4, 1, "AMOUNT~DUE", 10, "-##,###.##");  // free-form numeric text
  f.store(name(""), 1);
  struct Case {
    const char* invoice;
    std::vector<std::string> lines;
  } cases[] = {
      // One line: the per-line formula divides by zero and prints blank.
      {"1001",
       {"   1,906.74   11.11", "HARBOR VIEW DEVELOPM    250000.00", "  1 NET 30 DAYS",
        "  1,906.74"}},
      {"1002",
       {"  10,676.03    5.26    5,618.97", "NORTHGATE SCHOOL DIS    500000.00", "  2 2% 10, NET 30",
        " 10,676.03"}},
      {"1004",
       {"     827.44     .00      827.44", "WALK-IN CASH CUSTOME         0.00", "  3 DUE ON RECEIPT",
        "    827.44"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invoice);
    std::vector<std::string> got = print(name(""), c.invoice, c.invoice);
    ASSERT_TRUE(ok) << (problems.empty() ? "" : problems[0]);
    EXPECT_EQ(got, c.lines);
  }
  // The customer taken off the file: its fields print blank, its numbers too.
  RecordFile customers("ARCUST");
  std::string c999;
  ASSERT_EQ(customers.find(0, "C999", c999), Status::Ok);
  ASSERT_EQ(customers.remove(), Status::Ok);
  std::vector<std::string> got = print(name(""), "1004", "1004");
  EXPECT_EQ(customers.insert(c999), Status::Ok);
  ASSERT_TRUE(ok) << (problems.empty() ? "" : problems[0]);
  EXPECT_EQ(got, (std::vector<std::string>{"     827.44     .00      827.44", "",
                                           "  3 DUE ON RECEIPT", "    827.44"}));
}

TEST_F(Engine, TotalsSoFarOnEarlierPagesAndTheInvoiceTotalOnTheLast) {
  storeInvoiceForm(name(""));
  std::vector<std::string> got = print(name(""), "1003", "1003");
  ASSERT_TRUE(ok) << (problems.empty() ? "" : problems[0]);
  ASSERT_EQ(got.size(), 3u * 66);
  double printed = 0;
  int lines = 0;
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page + 1);
    const int first = page * 66;
    // Page one opens with the company, the following pages, after the form feed of the page
    // break the form asks for, with the continuation header.
    const std::string& top = got[static_cast<size_t>(first)];
    EXPECT_TRUE(top.starts_with(page == 0 ? "VALLEY RIDGE" : "\fINVOICE 1003")) << top;
    std::string total;
    for (int i = first; i < first + 66; ++i) {
      const std::string& l = got[static_cast<size_t>(i)];
      if (l.size() >= 67 && l[0] == ' ' && l[3] >= '0' && l[3] <= '9') {
        std::string ext = l.substr(57, 10);
        std::erase(ext, ',');
        printed += std::stod(ext);
        ++lines;
      }
      if (l.find("Lines total:") != std::string::npos) total = l.substr(61);
    }
    std::erase(total, ',');
    ASSERT_FALSE(total.empty());
    EXPECT_NEAR(std::stod(total), printed, 0.005);
  }
  EXPECT_EQ(lines, 130);
}

TEST_F(Engine, FormsThatCannotPrintSayWhyBeforeAnythingPrints) {
  struct Case {
    const char* what;
    std::function<void(FormBuilder&)> build;
    std::vector<std::string> problems;
  } cases[] = {
      {"a formula that refers to itself",
       [](FormBuilder& f) {
         f.formula(1, "A", "[B] + 1", "-###.##");
         f.formula(1, "B", "[A] * 2", "-###.##");
         f.element(1, 1, 1, "A", 7, "-###.##");
       },
       {"page one: formula A refers to itself", "page one: formula B refers to itself"}},
      {"a formula over a field the form no longer has",
       [](FormBuilder& f) { f.formula(2, "C", "[QUANTITY] * [DISCOUNT]", "-###.##"); },
       {"page one: formula C: [DISCOUNT] is not a field of the form at position 14"}},
      {"a field the dictionary no longer has",
       [](FormBuilder& f) { f.element(1, 1, 1, "FAX NUMBER", 14); },
       {"page one: the header window prints the field FAX NUMBER, which the dictionary no longer "
        "has"}},
      {"a total of a field the line items no longer have",
       [](FormBuilder& f) { f.total(1, 1, "DISCOUNT", 10, "-######.##"); },
       {"page one: the footer window prints the total of DISCOUNT, a line-item field the form no "
        "longer has"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string form = name("") + std::to_string(++n);
    storeOnePage(form, {2, 1, 1, 6}, c.build);
    problems.clear();
    std::vector<std::string> got = print(form, "", "");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(got.empty());
    std::vector<std::string> want;
    for (const std::string& p : c.problems) want.push_back("form " + form + ", " + p);
    EXPECT_EQ(problems, want);
  }
}

// Line counts no page can print and elements outside the canvas are refused before anything
// prints; so is a form with line items whose page has no room for one, which would otherwise
// print the invoice's first lines and drop the rest.
TEST_F(Engine, PagesThatWouldLoseOrOverprintLinesDoNotPrint) {
  struct Case {
    const char* what;
    int hdr, ftr, item, page;
    std::function<void(FormBuilder&)> build;
    const char* problem;
  } cases[] = {
      {"the footer over the header", 8, 8, 3, 10, [](FormBuilder&) {},
       "page one: header 8 and footer 8 lines do not fit a page of 10"},
      {"a record taller than the room left", 2, 2, 3, 6,
       [](FormBuilder& f) { f.element(2, 1, 1, "QUANTITY", 10, "###,###.##"); },
       "page one: header 2, footer 2 and line-item 3 lines do not fit a page of 6"},
      {"an element past the last column", 2, 1, 1, 6,
       [](FormBuilder& f) { f.element(1, 1, 135, "PO NUMBER", 15); },
       "page one: the header window's element PO NUMBER runs to column 149, past 140"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string form = name("") + std::to_string(++n);
    storeOnePage(form, {c.hdr, c.ftr, c.item, c.page}, c.build);
    problems.clear();
    EXPECT_TRUE(print(form, "", "").empty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(problems, std::vector<std::string>{"form " + form + ", " + c.problem});
  }
  // Page two of a form that prints line items needs room for them too.
  FormBuilder one(2, 1, 1, 6), two(3, 3, 0, 6);
  for (FormBuilder* f : {&one, &two}) {
    f->file(1, "ARJCHDR -VANTORIX");
    f->file(2, "ARJCLIN -JC_INV_SCR3");
  }
  one.element(2, 1, 1, "QUANTITY", 10, "###,###.##");
  one.store(name("two"), 1);
  two.S.FORMID = one.S.FORMID;
  two.store(name("two"), 2);
  problems.clear();
  EXPECT_TRUE(print(name("two"), "1003", "1003").empty());
  EXPECT_EQ(problems, std::vector<std::string>{"form " + name("two") +
                                               ", page two: no line item fits between its header "
                                               "of 3 and footer of 3 lines (line items 0 lines "
                                               "each, page 6)"});
}

// Each column of a printed line is in the print code of what was put there last: the window's
// text and the blanks up to an element, an element, and what shows of an element another
// covers; a line ends at its last character.
TEST_F(Engine, RunsOfALineFollowWhatOwnsEachColumn) {
  FormBuilder f(2, 0, 0, 2);
  f.file(1, "ARJCHDR -VANTORIX");
  f.file(2, "ARJCLIN -JC_INV_SCR3");
  f.S.WPRINT[1] = 1;
  f.text(1, 1, "NAME:");
  f.element(1, 1, 10, "BILL TO NAME", 20, "", 10);
  f.element(1, 1, 16, "BILL TO CITY", 5, "", 20);
  f.element(1, 2, 3, "BILL TO CITY", 20);  // in the window's code
  f.store(name(""), 1);
  struct Pages : print::PageWriter {
    std::vector<print::Page> got;
    bool page(const print::Page& p) override {
      got.push_back(p);
      return true;
    }
    bool finish() override { return true; }
  } pages;
  print::PrintJob job;
  std::vector<std::string> why;
  ASSERT_TRUE(job.open({name(""), "1001", "1001", "120624"}, why)) << why.front();
  ASSERT_TRUE(job.print(pages, {}));
  ASSERT_EQ(pages.got.size(), 1u);
  const std::vector<print::Line>& lines = pages.got[0].lines;
  ASSERT_EQ(lines.size(), 2u);
  auto runs = [](const print::Line& l) {
    std::vector<std::pair<int, int>> out;  // length, code
    for (const print::Run& r : l.runs) out.emplace_back(r.length, r.code);
    return out;
  };
  EXPECT_EQ(lines[0].text, "NAME:    HARBORCEDAR DEVELOPM");
  EXPECT_EQ(runs(lines[0]), (std::vector<std::pair<int, int>>{{9, 1}, {6, 10}, {5, 20}, {9, 10}}));
  EXPECT_EQ(lines[1].text, "  CEDAR FALLS");
  EXPECT_EQ(runs(lines[1]), (std::vector<std::pair<int, int>>{{2, 1}, {11, 1}}));
}

// A number wider than its element prints as stars its width, never as its first digits, and
// the run says which invoice, page and element; the rest prints whole.
TEST_F(Engine, NumbersWiderThanTheirElementPrintAsStars) {
  FormBuilder f(1, 0, 1, 4);
  f.file(1, "ARJCHDR -VANTORIX");
  f.file(2, "ARJCLIN -JC_INV_SCR3");
  f.element(1, 1, 1, "SUBTOTAL", 4);
  f.element(1, 1, 6, "SUBTOTAL", 9, "######.##");
  f.element(2, 1, 1, "QUANTITY", 3, "###");
  f.store(name(""), 1);
  problems.clear();
  const std::vector<std::string> got = print(name(""), "1002", "1002");
  ASSERT_TRUE(ok) << (problems.empty() ? "" : problems[0]);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], "****  10609.50");
  EXPECT_EQ(problems.front(),
            "invoice 1002, page 1: SUBTOTAL does not fit its 4 columns; printed as *");
}

// A stored name with control bytes, quoted by vxprint's message on standard error, reaches the
// terminal as its glyphs: never as bytes a terminal would act on.
TEST_F(Engine, MessagesQuoteStoredBytesAsGlyphs) {
  FormBuilder f(2, 1, 1, 6);
  f.file(1, "ARJCHDR -VANTORIX");
  f.file(2, "ARJCLIN -JC_INV_SCR3");
  f.element(1, 1, 1, "FAX\x1b[2J\x07", 14);
  const std::string form = name("");
  f.store(form, 1);
  const Output r = run("cd " + quote(demo_) + " && ORV_CONFIG=orvane.toml " + quote(bin("vxprint")) +
                       " --date 120624 --form " + quote(form) + " --text glyphs.txt 2>&1");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("the field FAX\u2190[2J\u2022, which the dictionary no longer has"),
            std::string::npos)
      << r.out;
  for (unsigned char c : r.out) EXPECT_TRUE(c >= 0x20 || c == '\n') << int(c);
}

TEST_F(Engine, DamagedFormsDoNotPrint) {
  // A page whose stream no longer begins as one, and one with bytes in the middle overwritten:
  // neither prints, and the printer says why.
  storeInvoiceForm(name("1"));
  storeInvoiceForm(name("2"));
  VxState S;
  testing::designerBlock(S);
  auto damage = [&](const std::string& form, size_t at, const std::string& bytes) {
    ASSERT_EQ(BTOPEN(S.BT, 20, 0, S.TITLFILE, ""), Status::Ok);
    ASSERT_EQ(BTGETEQ(S.BT, 20, titleKey(S, form), Lock::None), Status::Ok);
    const int number = getI16(S.BT.BTDATA[20], 50);
    (void)BTCLOSE(S.BT, 20);
    ASSERT_EQ(BTOPEN(S.BT, 20, 0, S.DEFNFILE, ""), Status::Ok);
    ASSERT_EQ(BTGETEQ(S.BT, 20, defnKey(number, 1, 1), Lock::None), Status::Ok);
    S.BT.BTDATA[20].replace(at, bytes.size(), bytes);
    EXPECT_EQ(BTUPDATE(S.BT, 20), Status::Ok);
    (void)BTCLOSE(S.BT, 20);
  };
  damage(name("1"), 4, "XYZ");
  damage(name("2"), 300, std::string(40, '\xff'));
  for (const char* form : {"1", "2"}) {
    SCOPED_TRACE(form);
    problems.clear();
    EXPECT_TRUE(print(name(form), "1001", "1001").empty());
    EXPECT_FALSE(ok);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0],
              "form " + name(form) +
                  ", page one: the stored page is damaged; save it again in the designer");
  }
}

}  // namespace
}  // namespace orv
