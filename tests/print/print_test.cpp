// The demo invoices printed through the demo company's form to text (golden file), to a
// printer with its codes (golden bytes) and to PDF (whose text is the text output).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/runtime/toolrun.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"

namespace orv {
namespace {

using namespace orv::testing;

const std::string kDemoForm = "'JOB COST INVOICE'";

class Print : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    demo_ = makeDemo(*dir_);
  }
  static void TearDownTestSuite() { delete dir_; }
  static Output vxprint(const std::string& args) {
    return run("cd " + quote(demo_) + " && ORV_CONFIG=orvane.toml " + quote(bin("vxprint")) +
               " --date 120624 " + args + " 2>&1");
  }
  // The golden file's bytes equal got; when not, got is kept beside the test as NAME.actual to
  // compare or to take as the new golden file.
  static void expectGolden(const std::string& name, const std::string& got) {
    const std::string want = readText(source("tests/print/golden/" + name));
    EXPECT_TRUE(got == want) << name << " differs; what was printed is in " << name << ".actual";
    if (got != want) writeText(name + ".actual", got);
  }
  static TempDir* dir_;
  static std::string demo_;
};
TempDir* Print::dir_ = nullptr;
std::string Print::demo_;

// Lines without trailing blanks, form feeds and blank lines, for comparing a PDF's text.
std::vector<std::string> printedLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::erase(l, '\f');
    while (!l.empty() && l.back() == ' ') l.pop_back();
    if (!l.empty()) out.push_back(l);
  }
  return out;
}

TEST_F(Print, DemoInvoicesAsText) {
  Output r = vxprint("--form " + kDemoForm + " --text all.txt");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  expectGolden("invoices.txt", readText(demo_ + "/all.txt"));
}

// The demo's three-page invoice reads right page by page: what is carried forward and where
// it continues on the pages before the last, the totals, retainage and amount due on the last
// only, the date as MM/DD/YY and the job by its levels.
TEST_F(Print, MultiPageInvoiceReadsRightOnEveryPage) {
  Output r = vxprint("--form " + kDemoForm + " --from 1003 --to 1003 --text 1003.txt");
  ASSERT_EQ(r.status, 0) << r.out;
  auto pages = [](const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
      if (c == '\f')
        out.emplace_back();
      else
        out.back().push_back(c);
    }
    return out;
  };
  const std::vector<std::string> got = pages(readText(demo_ + "/1003.txt"));
  const std::vector<std::string> want = pages(readText(source("tests/print/golden/invoice-1003.txt")));
  ASSERT_EQ(got.size(), want.size());
  for (size_t p = 0; p < want.size(); ++p) EXPECT_EQ(got[p], want[p]) << "page " << p + 1;
  // What the expected text says, as a reader checks it.
  struct Seen {
    size_t page;
    std::string text;
    bool shown;
  } seen[] = {
      {0, "Date:     11/12/24", true},       {0, "Job:          24017-000-000", true},
      {0, "Carried forward     21,117.60", true}, {0, "Continued on page 2", true},
      {0, "Invoice total", false},           {1, "Continued on page 3", true},
      {1, "Amount due", false},              {2, "Subtotal            64,723.60", true},
      {2, "Invoice total       66,532.37", true}, {2, "Less retainage       6,653.24", true},
      {2, "Amount due          59,879.13", true}, {2, "Continued", false},
  };
  for (const Seen& s : seen)
    EXPECT_EQ(want[s.page].find(s.text) != std::string::npos, s.shown)
        << "page " << s.page + 1 << ": " << s.text;
}

TEST_F(Print, PdfShowsWhatTheTextShows) {
  Output r = vxprint("--form " + kDemoForm + " --pdf all.pdf");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(vxprint("--form " + kDemoForm + " --text test.txt").status, 0);
  Output info = run("pdfinfo " + quote(demo_ + "/all.pdf"));
  const size_t pages = info.out.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info.out;
  EXPECT_EQ(std::stoi(info.out.substr(pages + 6)), 14) << info.out;
  EXPECT_NE(info.out.find("612 x 792 pts (letter)"), std::string::npos) << info.out;
  // Physical layout at the pica width: what the eye sees, column by column.
  Output text = run("pdftotext -fixed 7.2 " + quote(demo_ + "/all.pdf") + " -");
  ASSERT_EQ(text.status, 0);
  EXPECT_EQ(printedLines(text.out), printedLines(readText(demo_ + "/test.txt")));
}

TEST_F(Print, PrinterStreamCarriesTheCodesByteForByte) {
  Output r = vxprint("--form " + kDemoForm + " --from 1001 --to 1002 --printer 2");
  ASSERT_EQ(r.status, 0) << r.out;
  expectGolden("invoices-lpt2.prn", readText(demo_ + "/output/LPT2.PRN"));
}

// A printer on a network queue prints to the queue's target, as the recap does; a printer that
// is not there, or whose codes do not parse, prints nothing and says why.
TEST_F(Print, PrinterRoutedToItsQueueAndPrintersThatCannotPrint) {
  Output r = vxprint("--form " + kDemoForm + " --from 1001 --to 1001 --printer 3");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string queued = readText(demo_ + "/output/ACCTSRV-LASER2.PRN");
  EXPECT_TRUE(queued.starts_with("  VALLEY RIDGE CONSTRUCTION INC."))
      << queued.substr(0, 80);  // no codes
  EXPECT_EQ(std::count(queued.begin(), queued.end(), '\n'), 66);
  EXPECT_FALSE(std::filesystem::exists(demo_ + "/output/LPT3.PRN"));

  r = vxprint("--form " + kDemoForm + " --printer 9");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "vxprint: there is no printer 9\n");
  // A faulty code for the office laser.
  ASSERT_EQ(run("cd " + quote(demo_) +
                " && echo '{\"id\":1,\"code1\":\"27,\"}' | ORV_CONFIG=orvane.toml " +
                quote(bin("recutil")) +
                " load 'C:\\ORVANE\\ST1\\UTVXPRNT' - --layout layouts/UTVXPRNT.json")
                .status,
            0);
  r = vxprint("--form " + kDemoForm + " --printer 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "vxprint: printer OFFICE LASER, code 1 \"27,\": Missing printer code\n");
  EXPECT_FALSE(std::filesystem::exists(demo_ + "/output/LPT1.PRN"));
}

// The dialogs of the menu's "Print invoices": the form from the form list, a range of
// invoices, a text file; the count is reported and Esc at the form list ends. Then the
// invoices not yet printed.
TEST_F(Print, DialogsChooseFormRangeAndOutput) {
  const std::string keys =
      "{Enter}{Down}{Down}{Enter}1005{Enter}1006{Enter}{Down}{Down}{Enter}picked.txt{Enter}{dump}"
      "{Esc}{Enter}{dump}{Esc}{Esc}";
  Output r = run("cd " + quote(demo_) + " && printf '%s' " + quote(keys) +
                 " | ORV_TERM=headless ORV_DUMP=dump.txt ORV_CONFIG=orvane.toml " +
                 quote(bin("vxprint")) + " --date 120624 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(readText(demo_ + "/dump.txt").find("2 invoices printed."), std::string::npos)
      << readText(demo_ + "/dump.txt");
  ASSERT_EQ(vxprint("--form " + kDemoForm + " --from 1005 --to 1006 --text range.txt").status, 0);
  const std::string picked = readText(demo_ + "/picked.txt");
  EXPECT_EQ(picked, readText(demo_ + "/range.txt"));
  EXPECT_EQ(std::count(picked.begin(), picked.end(), '\n'), 2 * 66);
  // "Invoices not yet printed" comes first in the list.
  const std::string dumps = readText(demo_ + "/dump.txt");
  const size_t second = dumps.find("--- screen 2 ");
  ASSERT_NE(second, std::string::npos) << dumps;
  const size_t unprinted = dumps.find("Invoices not yet printed", second);
  EXPECT_NE(unprinted, std::string::npos) << dumps.substr(second);
  EXPECT_LT(unprinted, dumps.find("All invoices", second)) << dumps.substr(second);
}

}  // namespace
}  // namespace orv
