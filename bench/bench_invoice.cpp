// Invoices: 10,000 invoices of 5 lines through arentry --import (every row checked, every
// amount computed, numbers from the control record) against recutil load of the same records
// as the import stored them, in the same run, alternating. And billing a job's posted issues
// with arentry --bill at a tenth of the size and at the size (10,000 issues): the whole run,
// listing included, and its time an issue, to show it linear.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/tool_timing.h"

namespace {

namespace fs = std::filesystem;
using namespace orv::bench;

// Writes headers to h.csv and lines to l.csv, tied by invoice number. The items rotate with the
// invoice: i = 1 gives number 100001 and lines starting at REBAR-5, with quantities 1 to 5 and
// taxable Y, N, Y, N, Y.
void writeInvoices(const std::string& dir, int n) {
  const char* items[] = {"CONC-4000PSI", "REBAR-5", "CEMENT-PORT-94", "REBAR-4-20FT"};
  std::ofstream h(dir + "/h.csv"), l(dir + "/l.csv");
  h << "invoice_number,customer_number,job_number,invoice_date,tax_rate\n";
  l << "invoice_number,item_number,quantity,taxable\n";
  for (int i = 0; i < n; ++i) {
    const std::string number = std::to_string(100000 + i);
    h << number << ",C100,24017000000,010527,0.07\n";
    for (int k = 0; k < 5; ++k)
      l << number << "," << items[(i + k) % 4] << "," << 1 + k << "," << (k % 2 ? "N" : "Y") << "\n";
  }
}

// Only the program path is quoted here; args goes to the shell as it stands, so callers quote
// their own D: paths.
std::string recutil(const std::string& args) {
  return "'" + bin("recutil") + "' " + args;
}

// n posted issues of job 10045001002 in the posting journal.
void postIssues(const std::string& dir, int n) {
  std::ofstream out(dir + "/jrnl.jsonl");
  std::string t = "CEMENT-PORT-94";
  // The record is positional: the item padded to 18 and 30 blanks put MAIN at offset 48.
  t.resize(18, ' ');
  t += std::string(30, ' ') + "MAIN          2010227100450010020101     M";
  out << R"({"rundate":"20270102","runtime":"09000000","station":"ST1","sequence":0,"state":"C"})"
      << '\n';
  for (int i = 1; i <= n; ++i)
    out << R"({"rundate":"20270102","runtime":"09000000","station":"ST1","sequence":)" << i
        << R"(,"state":"P","amount":21.8,"transaction":")" << t << "\"}\n";
  // Closing flushes the buffered rows; without it recutil could read a file cut short.
  out.close();
  // main calls this before each billing round with the same keys, hence --replace.
  timed(dir, recutil("load 'D:\\ORVANE\\CO1\\IVJCJRNL' jrnl.jsonl --replace --layout "
                     "layouts/IVJCJRNL.json"));
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  const fs::path tmp = fs::temp_directory_path() / ("bench_invoice." + std::to_string(::getpid()));
  fs::create_directories(tmp);
  const std::string dir = makeDemo((tmp / "demo").string());
  writeInvoices(dir, n);
  auto emptyInvoices = [&] {
    emptyFile(dir, "ARJCHDR");
    emptyFile(dir, "ARJCLIN");
  };
  // The records as the import stores them, for recutil load.
  emptyInvoices();
  // This untimed import only produces records to dump. The dumps must come before the loop, which
  // empties both files; they go to hs.csv and ls.csv because h.csv and l.csv are still the
  // import's input.
  timed(dir, "'" + bin("arentry") + "' --import h.csv l.csv");
  timed(dir, "sh -c \"" + recutil("dump 'D:\\ORVANE\\CO1\\ARJCHDR' --csv --layout layouts/ARJCHDR.json") +
                 " > hs.csv\"");
  timed(dir, "sh -c \"" + recutil("dump 'D:\\ORVANE\\CO1\\ARJCLIN' --csv --layout layouts/ARJCLIN.json") +
                 " > ls.csv\"");
  std::vector<double> load, import;
  for (int round = 0; round < 3; ++round) {
    emptyInvoices();
    // Both loads run as one timed command, since the import it is compared with also fills both
    // files.
    load.push_back(
        timed(dir, recutil("load 'D:\\ORVANE\\CO1\\ARJCHDR' hs.csv --csv --layout "
                           "layouts/ARJCHDR.json") +
                       " && " +
                       recutil("load 'D:\\ORVANE\\CO1\\ARJCLIN' ls.csv --csv --layout "
                               "layouts/ARJCLIN.json")));
    emptyInvoices();
    import.push_back(timed(dir, "'" + bin("arentry") + "' --import h.csv l.csv"));
  }
  const double lmin = *std::min_element(load.begin(), load.end()),
               imin = *std::min_element(import.begin(), import.end());
  std::printf(
      "import of %d invoices of 5 lines: arentry --import min %.3f s median %.3f s; recutil load "
      "min %.3f s median %.3f s; ratio (min) %.2fx (at most 2x)\n",
      n, imin, median(import), lmin, median(load), imin / lmin);
  figure("bench_invoice", "arentry --import of " + std::to_string(n) + " invoices of 5 lines", imin,
         "s", "recutil load " + std::to_string(lmin) + " s");

  double perIssue[2] = {0, 0}, whole[2] = {0, 0};
  const int sizes[2] = {n / 10, n};
  for (int k = 0; k < 2; ++k) {
    std::vector<double> t;
    for (int round = 0; round < 3; ++round) {
      // Reloading the journal and emptying ARBILLED stay outside the timing, and keep one round's
      // billing from affecting the next.
      postIssues(dir, sizes[k]);
      emptyFile(dir, "ARBILLED");
      t.push_back(timed(dir, "'" + bin("arentry") + "' --bill 10045001002"));
    }
    whole[k] = *std::min_element(t.begin(), t.end());
    // The time an issue includes the run's fixed costs: 0.6 s for 10,000 issues is 60 us each.
    // Those costs weigh more on the smaller size, so the ratio printed below can fall under 1x.
    perIssue[k] = whole[k] / sizes[k];
    std::printf("arentry --bill of %d issues (listing and billing): min %.3f s, %.2f us an issue\n",
                sizes[k], whole[k], perIssue[k] * 1e6);
  }
  std::printf("billing: time an issue at %d against %d: %.2fx (1x is linear)\n", sizes[1], sizes[0],
              perIssue[1] / perIssue[0]);
  figure("bench_invoice", "arentry --bill of " + std::to_string(n) + " issues", whole[1], "s",
         "at " + std::to_string(sizes[0]) + ": " + std::to_string(whole[0]) + " s");
  fs::remove_all(tmp);
  // The exit status is 0 only if the import's best time is at most twice the load's and billing n
  // issues takes under a second. That second does not scale with n, and the linearity ratio is
  // printed without being tested.
  return imin / lmin <= 2.0 && whole[1] < 1.0 ? 0 : 1;
}
