// Form / Preview ... headless: the demo form, saved and with a change not saved, previewed with
// invoice 1003 page by page, and the canvas, its undo steps and the stored form as they were.
#include <gtest/gtest.h>

#include <string>

#include "tests/editor/vxrun.h"
#include "tests/runtime/toolrun.h"

namespace orv {
namespace {

// A dump's cursor and rows, as far as they make the canvas.
std::string image(const Dump& d) {
  std::string s = d.head.substr(d.head.find(" cursor "));
  for (const std::string& r : d.rows) s += "\n" + r;
  return s;
}

TEST(Preview, DesignerPreviewLeavesTheCanvasAsItWas) {
  VxRunner vx;
  const std::string exportForm = "cd " + testing::quote(vx.demo()) + " && ORV_CONFIG=orvane.toml " +
                                 testing::quote(testing::bin("vxform")) +
                                 " export 'JOB COST INVOICE' 2>&1";
  const testing::Output stored = testing::run(exportForm);
  ASSERT_EQ(stored.status, 0) << stored.out;
  // Invoice 1003 is the third of the list; in the viewer a dump, PgDn, a dump, Esc.
  const std::string preview = "{A-f}{A-p}{Down}{Down}{Enter}{dump}{PgDn}{dump}{Esc}";
  VxResult r = vx.run("{A-f}{Enter}{Enter}{dump}" + preview +
                      "{dump}"  // saved
                      "ZQ{dump}" +
                      preview +
                      "{dump}"  // ZQ not saved
                      "{A-u}{dump}{A-f}q{Enter}");
  EXPECT_EQ(r.status, 0) << r.err;  // quit without a question: undo reached the saved page
  ASSERT_EQ(r.dumps.size(), 9u) << r.err;
  const struct {
    size_t canvas, page1, page2, after;
    const char* line1;
  } rounds[] = {
      {0, 1, 2, 3, "  VALLEY RIDGE CONSTRUCTION INC."},
      {4, 5, 6, 7, "ZQVALLEY RIDGE CONSTRUCTION INC."},
  };
  for (const auto& c : rounds) {
    SCOPED_TRACE(c.line1);
    const Dump &page1 = r.dumps[c.page1], &page2 = r.dumps[c.page2];
    EXPECT_TRUE(page1.row(1).starts_with(c.line1)) << page1.row(1);
    EXPECT_TRUE(page1.row(4).starts_with("  Invoice no.:  1003")) << page1.row(4);
    EXPECT_TRUE(page1.row(25).starts_with(" INVOICES   Page 1 of 3   Line 1-24 of 63"))
        << page1.row(25);
    EXPECT_TRUE(page2.row(25).starts_with(" INVOICES   Page 2 of 3   Line 1-24 of 63"))
        << page2.row(25);
    EXPECT_TRUE(shows(page2, "I N V O I C E   (continued)"));
    EXPECT_EQ(image(r.dumps[c.after]), image(r.dumps[c.canvas]));
    EXPECT_EQ(r.dumps[c.after].beeps(), r.dumps[c.canvas].beeps());
  }
  EXPECT_TRUE(r.dumps[4].row(5).starts_with("│ ARJCHDR          │ZQ")) << r.dumps[4].row(5);
  // The typing is still the step undo takes back.
  EXPECT_EQ(r.dumps[8].row(25).substr(0, 16), " Undone: typing ");
  EXPECT_EQ(image(r.dumps[8]).substr(image(r.dumps[8]).find('\n'), 5 * 81),
            image(r.dumps[0]).substr(image(r.dumps[0]).find('\n'), 5 * 81));
  const testing::Output after = testing::run(exportForm);
  EXPECT_EQ(after.out, stored.out) << "the stored form changed";
}

// What stops the form printing is said in a message window on the designer's screen, and Esc
// gives the canvas back: page two of a new form, whose page one is on file nowhere.
TEST(Preview, WhatStopsThePrintIsSaidOverTheCanvas) {
  VxRunner vx;
  VxResult r = vx.run("{C-PgDn}{dump}{A-f}{A-p}{Enter}{dump}{Esc}{dump}");
  ASSERT_GE(r.dumps.size(), 3u) << r.err;
  EXPECT_TRUE(shows(r.dumps[1], "form Untitled: the header windows of page one have no data file"));
  EXPECT_TRUE(shows(r.dumps[1], "Esc=Continue"));
  EXPECT_EQ(image(r.dumps[2]), image(r.dumps[0]));
}

}  // namespace
}  // namespace orv
