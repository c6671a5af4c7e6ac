// The demo invoices printed through the demo company's form to text (golden file), to a
// printer with its codes (golden bytes) and to PDF (whose text is the text output).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
  static Output vxprint(const std::string& args, const std::string& config = "orvane.toml") {
    return run("cd " + quote(demo_) + " && ORV_CONFIG=" + quote(config) + " " +
               quote(bin("vxprint")) + " --date 120624 " + args + " 2>&1");
  }
  // The demo's installation file with a [print] table of those lines, as file name.
  static std::string printConfig(const std::string& name, const std::string& table) {
    writeText(demo_ + "/" + name, readText(demo_ + "/orvane.toml") + "\n[print]\n" + table + "\n");
    return name;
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

// The demo's three-page invoice reads right page by page: the company's name and address,
// what is carried forward and where it continues on the pages before the last, the totals,
// retainage and amount due on the last only, the date as MM/DD/YY and the job by its levels.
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
      {0, "VALLEY RIDGE CONSTRUCTION INC.", true}, {0, "\n  1250 QUARRY ROAD\n  CEDAR FALLS\n", true},
      {0, "Date:     11/12/24", true},       {0, "Job:          24017-000-000", true},
      {0, "Carried forward     19,041.40", true}, {0, "Continued on page 2", true},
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
  // Without margins the demo's pages start at the sheet's top left, line for line as the text file.
  Output r = vxprint("--form " + kDemoForm + " --pdf all.pdf",
                     printConfig("nomargin.toml", "margin_top = 0\nmargin_left = 0\nmargin_bottom = 0"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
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

// The PDF's lines keep the margins of [print] on the paper it names, measured where pdftotext
// finds the first word ("VALLEY", column 3 of line 1); lines that do not fit are said once and
// still print whole, into the margins.
TEST_F(Print, PdfPaperAndMargins) {
  struct Case {
    const char* table;
    const char* size;  // pdfinfo's page size
    double x, y;       // the first word's xMin, yMin
    const char* said;  // standard error
  } cases[] = {
      {"paper = \"a4\"", "595.28 x 841.89 pts (A4)", 18 + 2 * 7.2, 16.4,
       "vxprint: the form's lines run past the right margin of the PDF pages (77 pica columns "
       "fit)\n"},
      {"paper = \"letter\"\nmargin_top = 0\nmargin_bottom = 0\nmargin_left = 0.5",
       "612 x 792 pts (letter)", 36 + 2 * 7.2, -1.6,
       "vxprint: the form's lines run past the right margin of the PDF pages (75 pica columns "
       "fit)\n"},
      // The defaults: a quarter inch each, the 63 lines and 80 columns of the form fill them.
      {"", "612 x 792 pts (letter)", 18 + 2 * 7.2, 16.4, ""},
      // A top margin of an inch leaves room for 58 lines: the form's take from the top margin.
      {"margin_top = 1", "612 x 792 pts (letter)", 18 + 2 * 7.2, 16.4,
       "vxprint: the PDF pages hold 58 lines inside their margins; the form prints 63, printed "
       "into the margins\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string pdf = "paper" + std::to_string(++n) + ".pdf";
    Output r = vxprint("--form " + kDemoForm + " --from 1003 --to 1003 --pdf " + pdf,
                       printConfig("paper.toml", c.table));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, c.said);
    EXPECT_NE(run("pdfinfo " + quote(demo_ + "/" + pdf)).out.find(c.size), std::string::npos);
    const std::string box = run("pdftotext -bbox " + quote(demo_ + "/" + pdf) + " -").out;
    const size_t at = box.find("<word xMin=\"");
    ASSERT_NE(at, std::string::npos) << box.substr(0, 400);
    const double x = std::stod(box.substr(at + 12)), y = std::stod(box.substr(box.find("yMin=\"", at) + 6));
    EXPECT_NEAR(x, c.x, 0.05);
    EXPECT_NEAR(y, c.y, 0.05);
    // Every page whole: the page number at the foot of each of the invoice's three pages.
    for (const char* page : {">1</word>", ">2</word>", ">3</word>"})
      EXPECT_NE(box.find(page), std::string::npos) << page;
  }
  for (const char* bad : {"paper = \"legal\"", "margin_top = -1", "margin_left = \"1in\"",
                          "margins = 1"}) {
    SCOPED_TRACE(bad);
    Output r = vxprint("--form " + kDemoForm + " --pdf bad.pdf", printConfig("bad.toml", bad));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("bad.toml: [print] "), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(demo_ + "/bad.pdf"));
  }
}

// One PDF an invoice, named by number and customer; files of those names are kept unless
// --force, and then nothing prints.
TEST_F(Print, PdfDirWritesOneFileAnInvoice) {
  const std::string config = printConfig("nomargin2.toml", "margin_top = 0\nmargin_bottom = 0");
  Output r = vxprint("--form " + kDemoForm + " --from 1002 --to 1003 --pdf-dir mail", config);
  ASSERT_EQ(r.status, 0) << r.out;
  for (auto [file, pages] : {std::pair{"1002-C200.pdf", 1}, std::pair{"1003-C100.pdf", 3}}) {
    SCOPED_TRACE(file);
    const Output info = run("pdfinfo " + quote(demo_ + "/mail/" + file));
    ASSERT_EQ(info.status, 0) << info.out;
    EXPECT_NE(info.out.find("Pages:           " + std::to_string(pages)), std::string::npos);
  }
  EXPECT_EQ(run("ls " + quote(demo_ + "/mail")).out, "1002-C200.pdf\n1003-C100.pdf\n");
  writeText(demo_ + "/mail/1002-C200.pdf", "mine");
  r = vxprint("--form " + kDemoForm + " --from 1001 --to 1003 --pdf-dir mail", config);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "vxprint: mail/1002-C200.pdf exists; --force replaces it\nvxprint: "
                   "mail/1003-C100.pdf exists; --force replaces it\n");
  EXPECT_EQ(readText(demo_ + "/mail/1002-C200.pdf"), "mine");
  EXPECT_FALSE(std::filesystem::exists(demo_ + "/mail/1001-C100.pdf"));
  r = vxprint("--form " + kDemoForm + " --from 1002 --to 1002 --pdf-dir mail --force", config);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(readText(demo_ + "/mail/1002-C200.pdf").starts_with("%PDF"));
}

// Output files are made with the data's mode (0660 less the umask), and an output that fails
// leaves no partial file behind and says why.
TEST_F(Print, OutputFilesModeAndFailures) {
  Output r = run("cd " + quote(demo_) + " && umask 027 && ORV_CONFIG=orvane.toml " +
                 quote(bin("vxprint")) + " --date 120624 --form " + kDemoForm +
                 " --from 1001 --to 1001 --text mode.txt && stat -c %a mode.txt");
  EXPECT_EQ(r.out, "640\n");
  for (const char* out : {"--text /dev/full", "--pdf /dev/full"}) {
    SCOPED_TRACE(out);
    r = vxprint("--form " + kDemoForm + " " + out);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("No space left on device"), std::string::npos) << r.out;
  }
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
  EXPECT_EQ(std::count(queued.begin(), queued.end(), '\n'), 63);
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
  // The full path of what was written.
  EXPECT_NE(readText(demo_ + "/dump.txt").find("2 invoices printed to"), std::string::npos)
      << readText(demo_ + "/dump.txt");
  EXPECT_NE(readText(demo_ + "/dump.txt").find(" " + demo_ + "/picked.txt "), std::string::npos);
  ASSERT_EQ(vxprint("--form " + kDemoForm + " --from 1005 --to 1006 --text range.txt").status, 0);
  const std::string picked = readText(demo_ + "/picked.txt");
  EXPECT_EQ(picked, readText(demo_ + "/range.txt"));
  EXPECT_EQ(std::count(picked.begin(), picked.end(), '\n'), 2 * 63);
  // "Invoices not yet printed" comes first in the list.
  const std::string dumps = readText(demo_ + "/dump.txt");
  const size_t second = dumps.find("--- screen 2 ");
  ASSERT_NE(second, std::string::npos) << dumps;
  const size_t unprinted = dumps.find("Invoices not yet printed", second);
  EXPECT_NE(unprinted, std::string::npos) << dumps.substr(second);
  EXPECT_LT(unprinted, dumps.find("All invoices", second)) << dumps.substr(second);
}

// A file that exists is replaced only when the user says so; "Choose another name" asks again.
TEST_F(Print, DialogAsksBeforeReplacingAFile) {
  writeText(demo_ + "/kept.txt", "kept\n");
  const std::string start = "{Enter}{Down}{Down}{Enter}1001{Enter}1001{Enter}{Down}{Down}{Enter}";
  struct Case {
    std::string keys, file;  // after the file name box; the file that is printed
  } cases[] = {
      {"kept.txt{Enter}{dump}{Down}{Enter}other.txt{Enter}{Esc}{Esc}", "other.txt"},
      {"kept.txt{Enter}{Enter}{Esc}{Esc}", "kept.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Output r = run("cd " + quote(demo_) + " && printf '%s' " + quote(start + c.keys) +
                   " | ORV_TERM=headless ORV_DUMP=dump.txt ORV_CONFIG=orvane.toml " +
                   quote(bin("vxprint")) + " --date 120624 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(readText(demo_ + "/" + c.file).substr(0, 34), "  VALLEY RIDGE CONSTRUCTION INC.  ");
  }
  EXPECT_NE(readText(demo_ + "/dump.txt").find("Replace " + demo_ + "/kept.txt?"),
            std::string::npos)
      << readText(demo_ + "/dump.txt");
}

// The form list of "Print invoices": the designer's forms by name, the one chosen goes on to
// the choice of invoices; with no form it says so and ends.
TEST(PrintFormList, OffersTheFormsByNameAndSaysWhenThereAreNone) {
  TempDir dir;
  const std::string demo = makeDemo(dir);
  auto screens = [&](const std::string& keys) {
    std::filesystem::remove(demo + "/list.txt");
    Output r = run("cd " + quote(demo) + " && printf '%s' " + quote(keys) +
                   " | ORV_TERM=headless ORV_DUMP=list.txt ORV_CONFIG=orvane.toml " +
                   quote(bin("vxprint")) + " 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    return readText(demo + "/list.txt");
  };
  const std::string config = "ORV_CONFIG=" + quote(demo + "/orvane.toml") + " ";
  ASSERT_EQ(run(config + quote(bin("vxform")) + " export " + kDemoForm + " -o " +
                quote(demo + "/form.toml") + " && " + config + quote(bin("vxform")) + " import " +
                quote(demo + "/form.toml") + " --as 'A COPY'")
                .status,
            0);
  const std::string two = screens("{dump}{Down}{Enter}{dump}{Esc}{Esc}");
  EXPECT_NE(two.find("║►      A COPY      ◄║"), std::string::npos) << two;
  EXPECT_LT(two.find("A COPY"), two.find("║  JOB COST INVOICE  ║")) << two;
  EXPECT_NE(two.find("Invoices of JOB COST INVOICE"), std::string::npos) << two;
  emptyForms(demo);
  const std::string none = screens("{dump}{Esc}");
  EXPECT_NE(none.find("No Forms are defined."), std::string::npos) << none;
}

}  // namespace
}  // namespace orv
