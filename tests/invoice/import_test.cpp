// arentry --import: two CSV files through the checks and the computation, all or nothing; the
// control record's numbers never given twice, by stations importing at once or an import killed
// at any moment; recutil check finding stored totals that disagree with the lines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "tests/invoice/fixture.h"

namespace orv {
namespace {

using namespace orv::invoicetest;

Output import(const std::string& dir, const std::string& heads, const std::string& lines) {
  std::ofstream(dir + "/h.csv") << heads;
  std::ofstream(dir + "/l.csv") << lines;
  return run(inDir(dir, quote(bin("arentry")) + " --import h.csv l.csv"));
}

size_t rows(const std::string& csv) {
  return static_cast<size_t>(std::count(csv.begin(), csv.end(), '\n'));
}

constexpr const char* kHeads = "invoice_number,customer_number,job_number,invoice_date,tax_rate\n";
constexpr const char* kLines = "invoice_number,item_number,quantity,taxable\n";

TEST(InvoiceImport, RefusedRowsAreNamedAndNothingChanges) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  const std::string before = dump(dir, "ARJCHDR") + dump(dir, "ARJCLIN") + dump(dir, "ARCTRL");
  const std::string goodHead = "2001,C100,24017000000,010527,0.07\n";
  const std::string goodLine = "2001,CONC-4000PSI,2,Y\n";
  struct Case {
    const char* what;
    std::string heads, lines, want;
  } cases[] = {
      {"customer not on file", "2002,C998,,010527,0.07\n", "",
       "h.csv:3: customer_number: no customer C998 on file\n"},
      {"customer empty", "2002,,,010527,0.07\n", "", "h.csv:3: customer_number: is empty\n"},
      {"another customer's job", "2002,C100,24022000000,010527,0.07\n", "",
       "h.csv:3: job_number: is a job of customer C200\n"},
      {"job not on file", "2002,C100,99999000000,010527,0.07\n", "",
       "h.csv:3: job_number: no job 99999000000 on file\n"},
      {"number on file", "1001,C100,,010527,0.07\n", "",
       "h.csv:3: invoice_number: an invoice of this number is on file\n"},
      {"number twice", "2001,C100,,010527,0.07\n", "",
       "h.csv:3: invoice_number: is given to two headers\n"},
      {"not a date", "2002,C100,,133127,0.07\n", "",
       "h.csv:3: invoice_date: is not a date (MMDDYY)\n"},
      {"tax rate as a percentage", "2002,C100,,010527,7\n", "",
       "h.csv:3: tax_rate: is out of range (0 to 1)\n"},
      {"a line without its header", "", "2003,CONC-4000PSI,1,Y\n",
       "l.csv:3: invoice_number: no header of invoice 2003 in h.csv\n"},
      {"item not on file", "", "2001,NO-SUCH-ITEM,1,Y\n",
       "l.csv:3: item_number: no item NO-SUCH-ITEM on file\n"},
      {"taxable neither Y nor N", "", "2001,CONC-4000PSI,1,X\n",
       "l.csv:3: taxable: is not one of Y, N\n"},
      {"quantity not a number", "", "2001,CONC-4000PSI,two,Y\n",
       "l.csv:3: quantity: \"two\" is not a number\n"},
      {"every problem of both files", "2002,C998,,010527,0.07\n", "2001,NO-SUCH-ITEM,1,Y\n",
       "h.csv:3: customer_number: no customer C998 on file\n"
       "l.csv:3: item_number: no item NO-SUCH-ITEM on file\n"},
  };
  for (const Case& c : cases) {
    Output r = import(dir, kHeads + goodHead + c.heads, kLines + goodLine + c.lines);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, c.want + "arentry: nothing imported\n") << c.what;
    EXPECT_EQ(dump(dir, "ARJCHDR") + dump(dir, "ARJCLIN") + dump(dir, "ARCTRL"), before) << c.what;
  }
  // The salesperson must be on file, as recutil check reads the invoice.
  Output seller = import(dir,
                         "invoice_number,customer_number,invoice_date,tax_rate,salesperson\n"
                         "2002,C100,010527,0.07,S09\n",
                         kLines);
  EXPECT_EQ(seller.status, 1);
  EXPECT_EQ(seller.out, "h.csv:2: salesperson: no salesperson S09 on file\narentry: nothing imported\n");
  // A header row naming a field the layout does not have stops the import before any row.
  Output bad = import(dir, "invoice_number,colour\n2001,RED\n", kLines);
  EXPECT_EQ(bad.status, 1) << bad.out;
  EXPECT_NE(bad.out.find("h.csv:1: "), std::string::npos) << bad.out;
  EXPECT_EQ(run(quote(bin("arentry")) + " --import only-one.csv").status, 2);
}

TEST(InvoiceImport, NumbersComputedFieldsAndTheTotalsCheck) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  // An empty number takes the control record's next (the demo's is 1013); one given keeps it and
  // raises the next past it. The subtotal given is computed over.
  Output r = import(dir,
                    "invoice_number,customer_number,job_number,invoice_date,tax_rate,subtotal\n"
                    ",C100,24017000000,010527,0.07,5\n2001,C200,,010527,0,\n",
                    "invoice_number,item_number,quantity,unit_price,taxable,extension\n"
                    ",CONC-4000PSI,3,165.005,Y,1\n2001,REBAR-5,10,,N,\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            "l.csv:2: extension: is computed; the 1 given is ignored, 495.02 is stored\n"
            "h.csv:2: subtotal: is computed; the 5 given is ignored, 495.02 is stored\n"
            "arentry: 2 invoices imported\n");
  const std::string heads = dump(dir, "ARJCHDR"), lines = dump(dir, "ARJCLIN");
  // 495.02 + 7% tax 34.65 = 529.67, retainage 10% 52.97, due 476.70; the bill-to from C100.
  EXPECT_NE(heads.find("1013,010527,C100,24017000000,S01,1,,,HARBOR VIEW DEVELOPMENT LLC,"),
            std::string::npos)
      << heads;
  EXPECT_NE(heads.find(",495.02,34.65,529.67,52.97,1,476.70,"), std::string::npos) << heads;
  // The list price of REBAR-5 (18.75), its description and unit from the item.
  EXPECT_NE(lines.find("2001,1,,,REBAR-5,REINFORCING BAR #5 20 FT,10.0,EA,18.75,187.5,"),
            std::string::npos)
      << lines;
  EXPECT_NE(dump(dir, "ARCTRL").find("IN,2002"), std::string::npos);
  EXPECT_EQ(run(inDir(dir, quote(bin("recutil")) + " check .")).status, 0);

  // A stored tax changed by hand is found, with what the lines make.
  editHeaders(dir, "\"sales_tax\":138.6,", "\"sales_tax\":138.0,");
  Output check = run(inDir(dir, quote(bin("recutil")) + " check ."));
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "ARJCHDR 1001: sales_tax: stored 138.00, the lines make 138.60\n"
                       "recutil: 1 problem\n");
}

// Invoices of the given count from number first on (none: numbers from the control record,
// for one invoice), five lines each.
void batch(const std::string& dir, const std::string& tag, int invoices, int first = 0) {
  std::string h = "invoice_number,customer_number,invoice_date,tax_rate\n", l = kLines;
  for (int i = 0; i < invoices; ++i) {
    const std::string n = first ? std::to_string(first + i) : "";
    h += n + ",C100,010527,0.07\n";
    for (int k = 1; k <= 5; ++k) l += n + ",CONC-4000PSI," + std::to_string(k) + ",Y\n";
  }
  std::ofstream(dir + "/h" + tag + ".csv") << h;
  std::ofstream(dir + "/l" + tag + ".csv") << l;
}

TEST(InvoiceImport, StationsImportingAtOnceNeverShareANumber) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  constexpr int kStations = 4;
  for (int s = 0; s < kStations; ++s) batch(dir, std::to_string(s), 1);
  std::vector<std::thread> stations;
  std::vector<Output> out(kStations);
  for (int s = 0; s < kStations; ++s)
    stations.emplace_back([&, s] {
      const std::string t = std::to_string(s);
      out[static_cast<size_t>(s)] =
          run(inDir(dir, quote(bin("arentry")) + " --import h" + t + ".csv l" + t + ".csv"));
    });
  for (std::thread& t : stations) t.join();
  for (const Output& o : out) EXPECT_EQ(o.status, 0) << o.out;
  const std::string heads = dump(dir, "ARJCHDR");
  std::set<std::string> numbers;
  for (size_t at = heads.find('\n') + 1; at < heads.size(); at = heads.find('\n', at) + 1)
    numbers.insert(heads.substr(at, heads.find(',', at) - at));
  const std::set<std::string> want = {"1013", "1014", "1015", "1016"};
  for (const std::string& n : want) EXPECT_TRUE(numbers.count(n)) << n << "\n" << heads;
  EXPECT_EQ(rows(heads), 1 + 12 + kStations);
  EXPECT_NE(dump(dir, "ARCTRL").find("IN,1017"), std::string::npos);
}

TEST(InvoiceImport, AKilledImportLeavesEveryInvoiceWholeOrAbsent) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  constexpr int kInvoices = 3000;
  const std::string cmd = "exec " + quote(bin("arentry")) + " --import hk.csv lk.csv";
  std::mt19937 rnd(7);
  size_t heads = rows(dump(dir, "ARJCHDR"));
  for (int trial = 0; trial < 8; ++trial) {
    // Numbers of their own: an import that got through does not refuse the next.
    batch(dir, "k", kInvoices, 50000 + trial * kInvoices);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::setenv("ORV_CONFIG", "orvane.toml", 1);
      ::execl("/bin/sh", "sh", "-c", (cmd + " >/dev/null 2>&1").c_str(), nullptr);
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + rnd() % 110));
    ::kill(pid, SIGKILL);
    int st = 0;
    ::waitpid(pid, &st, 0);
    // Every header has its lines and its totals, no line is without its header.
    Output check = run(inDir(dir, quote(bin("recutil")) + " check ."));
    EXPECT_EQ(check.status, 0) << trial << ": " << check.out;
    const size_t now = rows(dump(dir, "ARJCHDR"));
    EXPECT_TRUE(now == heads || now == heads + kInvoices) << trial << ": " << heads << " -> " << now;
    heads = now;
  }
}

}  // namespace
}  // namespace orv
