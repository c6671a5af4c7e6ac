// The preview on the screen: composed pages written with their print attributes and read
// back, and the demo's three-page invoice turned page by page in the viewer as the text
// output prints it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/cp437.h"
#include "output/preview_file.h"
#include "output/writer.h"
#include "tests/runtime/keyrun.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"

namespace orv {
namespace {

using namespace orv::testing;
using print::Line;
using print::Page;

// Attributes as a string of digits, one a character, for readable failures.
std::string digits(const std::vector<unsigned char>& a) {
  std::string s;
  for (unsigned char c : a) s += static_cast<char>('0' + c);
  return s;
}

// A line's runs come back as each character's attribute (pitch dropped); control bytes and
// ESC in the text come back as themselves and never end the line.
TEST(PreviewFile, LinesKeepTheirAttributesAndEveryByte) {
  const struct {
    const char* what;
    Line line;
    const char* attributes;
  } cases[] = {
      {"plain", {"TOTAL", {{5, 0}}}, "00000"},
      {"bold then underline, pitch ignored", {"ab cd", {{2, 12}, {1, 0}, {2, 21}}}, "11022"},
      {"italic", {"xy", {{2, 30}}}, "33"},
      {"control bytes, ESC and a form feed in the text",
       {std::string("a\n\x1b"
                    "1\f\r",
                    6),
        {{6, 10}}},
       "111111"},
      {"a byte past 127", {"\xc9\xcd", {{2, 20}}}, "22"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Page p;
    p.lines = {c.line, {"", {}}};
    const std::string file = print::previewPage(p);
    ASSERT_TRUE(file.starts_with("\f\n"));
    std::vector<std::string> lines;
    std::istringstream in(file.substr(2));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u) << "the page's two lines and no more";
    const print::PreviewLine got = print::decodePreviewLine(lines[0]);
    EXPECT_EQ(got.text, c.line.text);
    EXPECT_EQ(digits(got.attribute), c.attributes);
    EXPECT_EQ(print::decodePreviewLine(lines[1]).text, "");
  }
  // Whoever wrote the file otherwise: an ESC that starts nothing is a character.
  EXPECT_EQ(print::decodePreviewLine("a\x1bz\x1b").text, "a\x1bz\x1b");
}

// The writer: the mark once, then each page after its form feed line.
TEST(PreviewFile, WriterMarksTheFileAndEachPage) {
  std::string out;
  auto w = print::previewWriter([&](std::string_view b) {
    out += b;
    return true;
  });
  Page one, two;
  one.lines = {{"one", {{3, 0}}}};
  two.lines = {{"two", {{3, 10}}}};
  ASSERT_TRUE(w->page(one));
  ASSERT_TRUE(w->page(two));
  ASSERT_TRUE(w->finish());
  EXPECT_EQ(out, std::string(print::kPreviewMark) +
                     "\n\f\none\n\f\n\x1b"
                     "1two\n");
}

// The first 80 columns of a line of UTF-8 text, blank-padded, as a screen dump has them.
std::string screenRow(const std::string& utf8) {
  std::string out;
  int cols = 0;
  for (size_t i = 0; i < utf8.size() && cols < 80; ++cols) {
    size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xf0)
      n = 4;
    else if (c >= 0xe0)
      n = 3;
    else if (c >= 0xc0)
      n = 2;
    out += utf8.substr(i, n);
    i += n;
  }
  return out + std::string(static_cast<size_t>(80 - cols), ' ');
}

// The demo's three-page invoice 1003 in the viewer: each page's first 24 lines as the text
// output prints that page, its number and count on the status line, PgDn and PgUp turning
// pages, Down moving inside one, no page past the last.
TEST(Preview, DemoInvoicePageByPage) {
  TempDir dir;
  const std::string demo = makeDemo(dir);
  std::vector<std::vector<std::string>> pages(1);
  {
    std::istringstream in(readText(source("tests/print/golden/invoice-1003.txt")));
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l[0] == '\f') pages.emplace_back(), l.erase(0, 1);
      pages.back().push_back(l);
    }
  }
  ASSERT_EQ(pages.size(), 3u);
  const std::string dump = dir.path() + "/dump";
  const ProgExit x = runWithKeys(
      bin("vxprint"),
      {"--preview", "--form", "JOB COST INVOICE", "--from", "1003", "--to", "1003", "--date",
       "111224"},
      {"ORV_CONFIG=" + demo + "/orvane.toml", "ORV_TERM=headless", "ORV_DUMP=" + dump},
      "{dump}{PgDn}{dump}{PgDn}{dump}{PgDn}{dump}{PgUp}{dump}{Down}{dump}{Home}{dump}{Esc}",
      dir.path() + "/err", demo);
  EXPECT_EQ(x.status, 0) << x.err;
  std::vector<std::vector<std::string>> screens;
  std::vector<int> beeps;
  std::ifstream in(dump);
  for (std::string l; std::getline(in, l);) {
    if (l.starts_with("--- screen ")) {
      screens.emplace_back();
      beeps.push_back(std::stoi(l.substr(l.find(" beeps ") + 7)));
    } else if (!screens.empty()) {
      screens.back().push_back(l);
    }
  }
  // PgDn on the last page beeps and stays.
  const struct {
    size_t page, top;
    int beeps;
    const char* status;
  } want[] = {
      {0, 0, 0, " INVOICES   Page 1 of 3   Line 1-24 of 63   Col 1"},
      {1, 0, 0, " INVOICES   Page 2 of 3   Line 1-24 of 63   Col 1"},
      {2, 0, 0, " INVOICES   Page 3 of 3   Line 1-24 of 63   Col 1"},
      {2, 0, 1, " INVOICES   Page 3 of 3   Line 1-24 of 63   Col 1"},
      {1, 0, 1, " INVOICES   Page 2 of 3   Line 1-24 of 63   Col 1"},
      {1, 1, 1, " INVOICES   Page 2 of 3   Line 2-25 of 63   Col 1"},
      {0, 0, 1, " INVOICES   Page 1 of 3   Line 1-24 of 63   Col 1"},
  };
  ASSERT_GE(screens.size(), std::size(want));
  for (size_t s = 0; s < std::size(want); ++s) {
    SCOPED_TRACE("screen " + std::to_string(s + 1));
    ASSERT_EQ(screens[s].size(), 25u);
    EXPECT_EQ(beeps[s], want[s].beeps);
    EXPECT_TRUE(screens[s][24].starts_with(want[s].status)) << screens[s][24];
    const std::vector<std::string>& page = pages[want[s].page];
    for (size_t r = 0; r < 24; ++r) {
      const size_t line = want[s].top + r;
      EXPECT_EQ(screens[s][r], screenRow(line < page.size() ? page[line] : "")) << "row " << r + 1;
    }
  }
}

// --form-file only previews, and a file that is no form image is refused before anything
// shows.
TEST(Preview, FormFileIsForThePreviewAndMustBeAnImage) {
  TempDir dir;
  const std::string demo = makeDemo(dir);
  const std::string bad = dir.write("bad", "ORVFORM 1\n1 2 3\nx");
  const struct {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"--form-file " + bad + " --text out.txt", 2, "--form-file requires --preview"},
      {"--form-file " + bad + " --form 'JOB COST INVOICE' --preview", 2, "excludes"},
      {"--form-file " + bad + " --preview", 1, "holds no form to print"},
  };
  for (const auto& c : cases) {
    const Output r = run("cd " + quote(demo) + " && ORV_CONFIG=orvane.toml " +
                         quote(bin("vxprint")) + " " + c.args + " 2>&1 < /dev/null");
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
}

}  // namespace
}  // namespace orv
