// vxprint and the invoices: an invoice whose stored totals disagree with its lines is refused
// unless printed as stored; every invoice an output took goes into the print history, and
// --unprinted prints the others, also after a print that failed half-way.
#include <gtest/gtest.h>
#include <fstream>
#include <set>

#include "tests/invoice/fixture.h"

namespace orv {
namespace {

using namespace orv::invoicetest;

Output vxprint(const std::string& dir, const std::string& args) {
  return run(inDir(dir, quote(bin("vxprint")) + " --form 'JOB COST INVOICE' --date 120624 " + args));
}

// The invoice numbers of the print history, one entry a printing.
std::multiset<std::string> history(const std::string& dir) {
  Output r = run(inDir(dir, quote(bin("recutil")) + " dump 'D:\\ORVANE\\CO1\\ARPRHIST' --csv "
                                                     "--layout layouts/ARPRHIST.json"));
  EXPECT_EQ(r.status, 0) << r.out;
  std::multiset<std::string> out;
  for (size_t at = r.out.find('\n') + 1; at < r.out.size(); at = r.out.find('\n', at) + 1)
    out.insert(r.out.substr(at, r.out.find(',', at) - at));
  return out;
}

// The invoice numbers a text output holds, in order.
std::vector<std::string> printedNumbers(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);)
    if (size_t at = l.find("Invoice no.:"); at != std::string::npos) {
      std::string n = l.substr(at + 12, 8);
      n.erase(0, n.find_first_not_of(' '));
      n.erase(n.find_last_not_of(' ') + 1);
      if (out.empty() || out.back() != n) out.push_back(n);
    }
  return out;
}

TEST(InvoicePrint, StoredTotalsThatDisagreeAreRefusedUnlessAsStored) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  editHeaders(dir, "\"invoice_total\":3978.32,", "\"invoice_total\":3978.0,");
  Output refused = vxprint(dir, "--text all.txt");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out,
            "vxprint: invoice 1009: the stored totals disagree with its lines (invoice_total: "
            "stored 3,978.00, the lines make 3,978.32); nothing printed, --as-stored prints it as "
            "stored\n");
  EXPECT_TRUE(history(dir).empty());
  // A range without it prints; --as-stored prints it with the total stored.
  EXPECT_EQ(vxprint(dir, "--to 1008 --text some.txt").status, 0);
  Output stored = vxprint(dir, "--from 1009 --to 1009 --as-stored --text one.txt");
  EXPECT_EQ(stored.status, 0) << stored.out;
  EXPECT_EQ(printedNumbers(dir + "/one.txt"), std::vector<std::string>{"1009"});
  EXPECT_EQ(history(dir).count("1009"), 1u);
}

TEST(InvoicePrint, TheHistoryHoldsWhatTheOutputTookAndUnprintedTheRest) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  ASSERT_EQ(vxprint(dir, "--from 1002 --to 1003 --text two.txt").status, 0);
  EXPECT_EQ(history(dir), (std::multiset<std::string>{"1002", "1003"}));
  // The screen is no output that takes invoices.
  ASSERT_EQ(vxprint(dir, "--unprinted --text rest.txt").status, 0);
  EXPECT_EQ(printedNumbers(dir + "/rest.txt"),
            (std::vector<std::string>{"1001", "1004", "1005", "1006", "1007", "1008", "1009",
                                      "1010", "1011", "1012"}));
  Output none = vxprint(dir, "--unprinted --text none.txt");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "vxprint: no invoice in the range asked for is unprinted\n");
  EXPECT_EQ(history(dir).size(), 12u);
}

TEST(InvoicePrint, APrintThatFailedHalfWayLeavesTheRestUnprinted) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  // Many invoices, so that the output is far more than a pipe holds.
  std::string h = "invoice_number,customer_number,invoice_date,tax_rate\n",
              l = "invoice_number,item_number,quantity,taxable\n";
  for (int i = 0; i < 300; ++i) {
    h += std::to_string(3000 + i) + ",C100,010527,0.07\n";
    for (int k = 1; k <= 5; ++k) l += std::to_string(3000 + i) + ",CONC-4000PSI,1,Y\n";
  }
  std::ofstream(dir + "/h.csv") << h;
  std::ofstream(dir + "/l.csv") << l;
  ASSERT_EQ(run(inDir(dir, quote(bin("arentry")) + " --import h.csv l.csv")).status, 0);
  // Printer 2 is a program that stops reading after a few invoices: those it had taken
  // cannot be told from those lost in the pipe, so none is recorded.
  ASSERT_EQ(run("sed -i 's|^LPT2 = .*|LPT2 = { command = [\"head\", \"-c\", \"20000\"] }|' " +
                quote(dir + "/orvane.toml"))
                .status,
            0);
  Output failed = vxprint(dir, "--printer 2");
  EXPECT_EQ(failed.status, 1) << failed.out;
  EXPECT_NE(failed.out.find("the printer did not take all of it (LPT2:: the printer program "
                            "stopped reading"),
            std::string::npos)
      << failed.out;
  EXPECT_TRUE(history(dir).empty());
  // A printer file that cannot take more than a few invoices (it may not grow past 4 MiB, and
  // holds all but 10,000 bytes of it): those written before the failure are recorded, the one
  // that failed is not.
  ASSERT_EQ(run("sed -i 's|^LPT2 = .*|LPT2 = { file = \"lpt2\" }|' " + quote(dir + "/orvane.toml"))
                .status,
            0);
  ASSERT_EQ(run("truncate -s " + std::to_string(4096 * 1024 - 10000) + " " + quote(dir + "/lpt2"))
                .status,
            0);
  Output full = run("bash -c " + quote("trap '' XFSZ; ulimit -f 4096; " +
                    inDir(dir, quote(bin("vxprint")) +
                                   " --form 'JOB COST INVOICE' --date 120624 --printer 2")));
  EXPECT_EQ(full.status, 1) << full.out;
  const std::multiset<std::string> first = history(dir);
  EXPECT_GT(first.size(), 0u);
  EXPECT_LT(first.size(), 312u);
  // The rest are still unprinted.
  Output rest = vxprint(dir, "--unprinted --text rest.txt");
  ASSERT_EQ(rest.status, 0) << rest.out;
  const std::vector<std::string> second = printedNumbers(dir + "/rest.txt");
  ASSERT_FALSE(second.empty());
  for (const std::string& n : second) EXPECT_EQ(first.count(n), 0u) << n;
  // Together the two runs printed every invoice once.
  const std::multiset<std::string> all = history(dir);
  EXPECT_EQ(all.size(), 312u);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 312u);
}

}  // namespace
}  // namespace orv
