// arentry on the screen (headless): an invoice entered header and lines with its amounts
// computed, a job's issues billed and freed again by deleting the invoice, and the list showing
// when an invoice printed, asking before one that has printed is changed.
#include <gtest/gtest.h>

#include "tests/invoice/fixture.h"

namespace orv {
namespace {

using namespace orv::invoicetest;

std::vector<std::string> screens(const std::string& dir, const std::string& keys) {
  Output r = run(inDir(dir, "printf '%s' " + quote(keys) + " | ORV_TERM=headless ORV_DUMP=d.txt " +
                                quote(bin("arentry"))));
  EXPECT_EQ(r.status, 0) << r.out;
  std::ifstream in(dir + "/d.txt");
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) {
    if (l.starts_with("--- screen")) out.emplace_back();
    if (!out.empty()) out.back() += l + "\n";
  }
  std::remove((dir + "/d.txt").c_str());
  return out;
}

bool has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

TEST(InvoiceScreen, AnInvoiceEnteredWithItsAmountsComputed) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  // The customer, F10; a line of 3 at the item's 165.00, through its fields; saved.
  const auto s = screens(dir,
                         "{Enter}C100{Enter}{dump}{F10}{Enter}CONC-4000PSI{Enter}3{Enter}{dump}"
                         "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{dump}{Esc}{Enter}{dump}"
                         "{Esc}{dump}{Esc}");
  ASSERT_EQ(s.size(), 5u);
  EXPECT_TRUE(has(s[0], "HARBOR VIEW DEVELOPMENT LLC")) << s[0];  // from the customer
  // No lines yet: every amount, the amount due too, as the masks show zero.
  EXPECT_TRUE(has(s[0], "SUBTOTAL .00  TAX .00  TOTAL .00  RETAINAGE .00  DUE .00 ")) << s[0];
  EXPECT_TRUE(has(s[1], "READY-MIX CONCRETE 4000 PSI")) << s[1];
  EXPECT_TRUE(has(s[1], "EXTENSION        495.00")) << s[1];
  EXPECT_TRUE(has(s[2], "1 CONC-4000PSI          3.00 CY         165.00       495.00 Y")) << s[2];
  EXPECT_TRUE(has(s[2], "SUBTOTAL 495.00  TAX .00  TOTAL 495.00  RETAINAGE .00  DUE 495.00"))
      << s[2];
  EXPECT_TRUE(has(s[3], "Invoice 1013 is stored.")) << s[3];
  EXPECT_TRUE(has(s[3], "\n <Esc>=Continue   ")) << s[3];  // the message's key on line 25
  EXPECT_TRUE(has(s[4], "1013     ")) << s[4];
  EXPECT_TRUE(has(s[4], "495.00  NOT PRINTED")) << s[4];
  EXPECT_NE(dump(dir, "ARJCHDR").find("1013,"), std::string::npos);
  EXPECT_EQ(run(inDir(dir, quote(bin("recutil")) + " check .")).status, 0);
}

// Invoice 1003's amounts do not fit the line with their labels and gaps: the gaps close up and
// the subtotal goes, so the amount due is always seen whole.
TEST(InvoiceScreen, LargeAmountsKeepTheAmountDueInSight) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  const auto s = screens(dir, "{Down}{Down}{Down}{Down}{Enter}{Enter}{dump}{Esc}{Esc}");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(has(s[0], "TAX 1,808.77 TOTAL 66,532.37 RETAINAGE 6,653.24 DUE 59,879.13 ")) << s[0];
}

TEST(InvoiceScreen, BilledIssuesAreFreedWhenTheInvoiceIsDeleted) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  postIssues(dir, 3);
  // Bill a job's materials: the first job (10045001002), every issue, a new invoice.
  auto s = screens(dir, "{Down}{Enter}{Enter}{dump}{Enter}{Enter}{F10}{Esc}{Enter}{Esc}{Esc}");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(has(s[0], "POSTED ISSUES OF JOB 10045001002")) << s[0];
  EXPECT_TRUE(has(s[0], "* 010227 CEMENT-PORT-94          2")) << s[0];
  const std::string marks = dump(dir, "ARBILLED");
  EXPECT_EQ(std::count(marks.begin(), marks.end(), '\n'), 4) << marks;
  // Deleted from the list (its last line), the issues are free to bill again.
  s = screens(dir, "{End}{Enter}{Down}{Enter}{Down}{Enter}{Esc}");
  const std::string after = dump(dir, "ARBILLED");
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1) << after;
  EXPECT_EQ(dump(dir, "ARJCHDR").find("1013,"), std::string::npos);
  EXPECT_EQ(run(inDir(dir, quote(bin("arentry")) + " --bill 10045001002")).status, 0);
}

TEST(InvoiceScreen, APrintedInvoiceShowsWhenAndAsksBeforeAChange) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  ASSERT_EQ(run(inDir(dir, quote(bin("vxprint")) +
                               " --form 'JOB COST INVOICE' --from 1001 --to 1001 --text one.txt"))
                .status,
            0);
  const auto s = screens(dir, "{dump}{Down}{Down}{Enter}{Enter}{dump}{Enter}{Esc}");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(has(s[0], "2,118.60  PRINTED ")) << s[0];
  EXPECT_TRUE(has(s[0], "11,237.93  NOT PRINTED")) << s[0];
  EXPECT_TRUE(has(s[1], "Invoice 1001 printed ")) << s[1];
  EXPECT_TRUE(has(s[1], "Change it all the same")) << s[1];
}

}  // namespace
}  // namespace orv
