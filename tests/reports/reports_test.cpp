// orvreport on small fixtures (pages byte for byte against golden files, CSV row for row, the
// totals worked by hand), the reconciliation of the demo after a posting and of copies damaged
// four ways, and of a company too large for its rooms in memory, the selections refused before
// any output opens, a failed output, and the menu path.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

#include "postdata/postinst.h"
#include "recman/btrv.h"
#include "reports/report.h"
#include "runtime/install.h"
#include "runtime/system.h"
#include "tests/recman/rectest.h"
#include "tests/runtime/menu_keys.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"

namespace orv {
namespace {

using namespace orv::testing;
namespace fs = std::filesystem;

// The small company: five job-cost transactions on two jobs, four distribution lines, three
// item locations with their layers.
const char* kTrn =
    R"({"job":"10045001002","date":"011526","type":"M","description":"CEMENT","source":"IVTRNS","units":10,"amount":100,"kind":"7"}
{"job":"10045001002","date":"020126","type":"L","description":"LABOUR","source":"IVTRNS","units":2,"amount":50.25,"kind":"7"}
{"job":"10045001002","date":"021526","type":"M","description":"CEMENT","source":"IVTRNS","units":5,"amount":49.75,"kind":"7"}
{"job":"10045002001","date":"030126","type":"M","description":"REBAR","source":"IVTRNS","units":3,"amount":30,"kind":"7"}
{"job":"10052002004","date":"040126","type":"M","description":"PIPE","source":"IVTRNS","units":1.5,"amount":12.34,"kind":"7"}
)";
const char* kJobs =
    R"({"job_number":"10045000000","job_name":"LAKESHORE","contract_amount":1000}
{"job_number":"10052000000","job_name":"NORTHGATE","contract_amount":0}
)";
const char* kCosts = R"({"cost_code":"002","cost_description":"CONCRETE","cost_type":"M"}
)";
const char* kDist =
    R"({"account":"140000","date":"011526","reference":"10045 001 002","amount":100}
{"account":"5100001","date":"011526","reference":"10045 001 002","amount":-100}
{"account":"140000","date":"020126","reference":"10045 001 002","amount":50.25}
{"account":"5100002","date":"020126","reference":"10045 001 002","amount":-50.25}
{"account":"5100002","date":"050126","reference":"10052 002 004","amount":-7}
)";
const char* kLocs =
    R"({"item":"A","location":"MAIN","description":"ITEM A","unit_cost":2,"on_hand":10}
{"item":"A","location":"YARD","description":"ITEM A","unit_cost":3,"on_hand":5}
{"item":"B","location":"MAIN","description":"ITEM B","unit_cost":1.5,"on_hand":4}
)";
const char* kLayers = R"({"item":"A","location":"MAIN","date":"260101","quantity":6,"unit_cost":2.1}
{"item":"A","location":"MAIN","date":"260201","quantity":4,"unit_cost":2.2}
{"item":"A","location":"YARD","date":"260101","quantity":3,"unit_cost":3}
)";

class Reports : public ::testing::Test {
 protected:
  void SetUp() override { demo_ = makeDemo(dir_); }

  Output in(const std::string& dir, const std::string& cmd) {
    return run("cd " + quote(dir) + " && ORV_CONFIG=orvane.toml " + cmd);
  }
  Output report(const std::string& args, const std::string& dir = "") {
    return in(dir.empty() ? demo_ : dir, quote(bin("orvreport")) + " " + args);
  }
  static std::string path(const std::string& file) { return "'D:\\ORVANE\\CO1\\" + file + "'"; }
  // Replaces a file's records with JSON lines typed by its layout.
  void load(const std::string& file, const std::string& jsonl, const std::string& dir = "") {
    const std::string d = dir.empty() ? demo_ : dir;
    writeText(d + "/" + file + ".jsonl", jsonl);
    Output r = in(d, quote(bin("recutil")) + " load " + path(file) + " " + file +
                         ".jsonl --replace --layout layouts/" + file + ".json");
    ASSERT_EQ(r.status, 0) << file << ": " << r.out;
  }
  std::string dump(const std::string& file, const std::string& dir) {
    Output r = in(
        dir, quote(bin("recutil")) + " dump " + path(file) + " --layout layouts/" + file + ".json");
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
  void smallCompany() {
    load("JCCURTRN", kTrn), load("JCJOB", kJobs), load("JCCOST", kCosts);
    load("IVJCDIST", kDist), load("IVLOC", kLocs), load("IVLAYER", kLayers);
  }
  // The file's bytes with the run's date and time on each page's second line made constant.
  std::string page(const std::string& file) {
    static const std::regex when("\r\n[0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}");
    return std::regex_replace(readText(demo_ + "/" + file), when, "\r\nMM/DD/YY HH:MM");
  }
  // The golden file's bytes equal got; when not, got is kept beside the test as NAME.actual.
  static void expectGolden(const std::string& name, const std::string& got) {
    const std::string want = readText(source("tests/reports/golden/" + name));
    EXPECT_TRUE(got == want) << name << " differs; what was written is in " << name << ".actual";
    if (got != want) writeText(name + ".actual", got);
  }
  // The line of text that starts (after blanks) with start, without its line end.
  static std::string lineWith(const std::string& text, const std::string& start) {
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.find_first_not_of(' ') != std::string::npos &&
          l.compare(l.find_first_not_of(' '), start.size(), start) == 0)
        return l;
    }
    return "(no line " + start + ")";
  }
  // A report line from its texts: {col, text} starts text at col, {-col, text} ends it there.
  static std::string cols(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string l;
    for (const auto& [col, text] : parts) {
      const size_t at = col > 0 ? size_t(col) - 1 : size_t(-col) - text.size();
      if (l.size() < at + text.size()) l.resize(at + text.size(), ' ');
      l.replace(at, text.size(), text);
    }
    return l;
  }
  static std::vector<std::string> rows(const std::string& csv) {
    std::vector<std::string> out;
    std::istringstream s(csv);
    for (std::string l; std::getline(s, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      out.push_back(l);
    }
    return out;
  }

  // The records of entries transactions posted in runs of run, each of its own item, job key
  // and description, as JSON lines of the journal, job cost, distribution and history; the
  // credit of entry badCredit (if any) 99.99 instead of 4.50.
  struct Posted {
    std::string jrn, trn, dist, hist;
  };
  static Posted posted(int entries, int run, int badCredit = -1) {
    Posted p;
    auto num = [](int n, int width) {
      std::string t = std::to_string(n);
      return std::string(size_t(width) - t.size(), '0') + t;
    };
    auto pad = [](std::string t, size_t n) { return t.append(n - t.size(), ' '); };
    for (int i = 0; i < entries; ++i) {
      const std::string id = "\"rundate\":\"20260115\",\"runtime\":\"" + num(8 + i / run, 2) +
                             "000000\",\"station\":\"ST1\"";
      if (i % run == 0) p.jrn += "{" + id + ",\"sequence\":0,\"state\":\"C\",\"device\":3}\n";
      const std::string item = "I" + num(i % 300, 4), job = "10045" + num(i % 40, 3) + "001",
                        desc = "ISSUE " + num(i, 5), account = "51" + num(i % 5, 5);
      const std::string txn = pad(item, 18) + pad(desc, 30) + pad("MAIN", 5) + "      2.00" +
                              "011526" + pad(job, 20) + "M" + pad("140000", 8) + pad(account, 8);
      p.jrn += "{" + id + ",\"sequence\":" + std::to_string(i % run + 1) +
               ",\"state\":\"P\",\"amount\":4.5,\"transaction\":\"" + txn + "\"}\n";
      p.trn += "{\"job\":\"" + job + "\",\"date\":\"011526\",\"type\":\"M\",\"description\":\"" +
               desc + "\",\"source\":\"IVTRNS\",\"units\":2,\"amount\":4.5,\"kind\":\"7\"}\n";
      const std::string ref = "10045 " + num(i % 40, 3) + " 001";
      p.dist += "{\"account\":\"140000\",\"date\":\"011526\",\"reference\":\"" + ref +
                "\",\"amount\":" + (i == badCredit ? "99.99" : "4.5") + "}\n";
      p.dist += "{\"account\":\"" + account + "\",\"date\":\"011526\",\"reference\":\"" + ref +
                "\",\"amount\":-4.5}\n";
      p.hist += "{\"item\":\"" + item +
                "\",\"location\":\"MAIN\",\"date\":\"011526\",\"type\":\"S\","
                "\"source\":\"JCTRN\",\"units\":2,\"unit_cost\":2.25,\"unit_cost2\":2.25}\n";
    }
    return p;
  }

  // Posts the demo's pending transactions from the menu, the recap to a disk file.
  void postDemo() {
    Output r = in(demo_, "printf '%s' '" + menuKeys("Post inventory to job cost") +
                             "{Down}{Down}{Enter}RECAP{Enter}' | "
                             "ORV_TERM=headless ORV_DUMP=/dev/null " +
                             quote(bin("orvmenu")));
    ASSERT_EQ(r.status, 3) << r.out;  // the keys run out in the viewer of the recap
    ASSERT_EQ(dump("IVJC", demo_), "");
  }

  TempDir dir_;
  std::string demo_;
};

TEST_F(Reports, JobCostByJobLevelAndCostType) {
  smallCompany();
  Output r = report("jobcost --text jc.txt");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string text = page("jc.txt");
  expectGolden("jobcost.txt", text);
  // Worked by hand: 001 002 has M 10 + 5 units for 100.00 + 49.75 and L 2 for 50.25.
  // Units end in column 105, amounts in 122.
  EXPECT_EQ(lineWith(text, "COST TYPE M"),
            cols({{5, "COST TYPE M"}, {-105, "15"}, {-122, "149.75"}}));
  EXPECT_EQ(lineWith(text, "TOTAL PHASE 001  COST CODE 002"),
            cols({{3, "TOTAL PHASE 001  COST CODE 002"}, {-105, "17"}, {-122, "200.00"}}));
  EXPECT_EQ(lineWith(text, "TOTAL 10045"),
            cols({{1, "TOTAL 10045"}, {-105, "20"}, {-122, "230.00"}}));
  EXPECT_EQ(lineWith(text, "CONTRACT"), cols({{3, "CONTRACT"},
                                              {-26, "1,000.00"},
                                              {34, "COST TO DATE"},
                                              {-61, "230.00"},
                                              {68, "REMAINING"},
                                              {-92, "770.00"}}));
  EXPECT_EQ(lineWith(text, "GRAND TOTAL"),
            cols({{1, "GRAND TOTAL"}, {-105, "21.5"}, {-122, "242.34"}}));

  // Detail lines, a job range and a cost type.
  ASSERT_EQ(report("jobcost --detail --job-from 10045 --job-to 10045 --cost-type M "
                   "--date-from 020126 --text jcd.txt")
                .status,
            0);
  expectGolden("jobcost-detail.txt", page("jcd.txt"));
}

TEST_F(Reports, JobCostAsCsvRows) {
  smallCompany();
  ASSERT_EQ(report("jobcost --csv jc.csv").status, 0);
  EXPECT_EQ(rows(readText(demo_ + "/jc.csv")),
            (std::vector<std::string>{
                "job,job_name,level,cost_code,cost_type,date,description,source,units,amount",
                "10045,LAKESHORE,001 002,CONCRETE,L,,,,2.0000,50.25",
                "10045,LAKESHORE,001 002,CONCRETE,M,,,,15.0000,149.75",
                "10045,LAKESHORE,002 001,,M,,,,3.0000,30.00",
                "10052,NORTHGATE,002 004,,M,,,,1.5000,12.34",
            }));
  ASSERT_EQ(report("jobcost --detail --csv jcd.csv --job-from 10052").status, 0);
  EXPECT_EQ(rows(readText(demo_ + "/jcd.csv")),
            (std::vector<std::string>{
                "job,job_name,level,cost_code,cost_type,date,description,source,units,amount",
                "10052,NORTHGATE,002 004,,M,040126,PIPE,IVTRNS,1.5000,12.34",
            }));
}

TEST_F(Reports, ValuationByLayers) {
  smallCompany();
  ASSERT_EQ(report("valuation --text v.txt").status, 0);
  const std::string text = page("v.txt");
  expectGolden("valuation.txt", text);
  // A MAIN: 6 x 2.10 + 4 x 2.20 = 21.40, the layers make its 10 on hand. A YARD: the layer's
  // 3 x 3.00 and the 2 it does not cover at the unit cost 3.00 = 15.00, flagged. B: no layers,
  // 4 x 1.50 = 6.00, flagged.
  EXPECT_NE(text.find("21.40\r\n"), std::string::npos);
  EXPECT_NE(text.find("15.00 *** LAYERS HOLD 3\r\n"), std::string::npos);
  EXPECT_NE(text.find("6.00 *** LAYERS HOLD 0\r\n"), std::string::npos);
  // Quantities end in column 69, values in 102.
  EXPECT_EQ(lineWith(text, "GRAND TOTAL"),
            cols({{1, "GRAND TOTAL"}, {-69, "19"}, {-102, "42.40"}}));
  ASSERT_EQ(report("valuation --csv v.csv").status, 0);
  EXPECT_EQ(rows(readText(demo_ + "/v.csv")),
            (std::vector<std::string>{
                "item,description,location,on_hand,layer_quantity,unit_cost,value,flag",
                "A,ITEM A,MAIN,10.0000,10.0000,,21.40,",
                "A,ITEM A,YARD,5.0000,3.0000,,15.00,layers do not make on hand",
                "B,ITEM B,MAIN,4.0000,0.0000,,6.00,layers do not make on hand",
            }));
}

TEST_F(Reports, DistributionBalances) {
  smallCompany();
  ASSERT_EQ(report("distribution --date-to 043026 --text d.txt").status, 0);
  const std::string text = page("d.txt");
  expectGolden("distribution.txt", text);
  // The line of 05/01/26 is after the dates: 150.25 each way, a difference of zero.
  // Debits end in column 86, credits in 104, the difference in 122.
  EXPECT_EQ(lineWith(text, "TOTAL"), cols({{1, "TOTAL"}, {-86, "150.25"}, {-104, "150.25"}}));
  EXPECT_EQ(lineWith(text, "DIFFERENCE"), cols({{1, "DIFFERENCE"}, {-122, ".00"}}));
  ASSERT_EQ(report("distribution --csv d.csv").status, 0);
  EXPECT_EQ(rows(readText(demo_ + "/d.csv")),
            (std::vector<std::string>{"account,debits,credits,net", "140000,0.00,150.25,-150.25",
                                      "5100001,100.00,0.00,100.00", "5100002,57.25,0.00,57.25"}));
  // All the lines: out of balance by the 7.00 of the line without its credit.
  ASSERT_EQ(report("distribution --text all.txt").status, 0);
  EXPECT_EQ(lineWith(page("all.txt"), "DIFFERENCE"),
            cols({{1, "DIFFERENCE *** OUT OF BALANCE"}, {-122, "7.00"}}));
  // An account with a blank second half is its first half, without a dash; in the detail too.
  load("IVJCDIST", R"({"account":"1400","date":"011526","reference":"R","amount":5}
{"account":"51000001","date":"011526","reference":"R","amount":-5}
)");
  ASSERT_EQ(report("distribution --text half.txt").status, 0);
  const std::string half = page("half.txt");
  EXPECT_EQ(lineWith(half, "1400"),
            cols({{1, "1400"}, {-86, ".00"}, {-104, "5.00"}, {-122, "-5.00"}}))
      << half;
  EXPECT_EQ(lineWith(half, "5100-0001"),
            cols({{1, "5100-0001"}, {-86, "5.00"}, {-104, ".00"}, {-122, "5.00"}}))
      << half;
  ASSERT_EQ(report("distribution --detail --text detail.txt").status, 0);
  EXPECT_EQ(lineWith(page("detail.txt"), "TOTAL 1400"),
            cols({{3, "TOTAL 1400"}, {-86, ".00"}, {-104, "5.00"}, {-122, "-5.00"}}));
}

// A pending transaction as the journal keeps it: the "IVJC" record's 106 characters.
std::string ivjc(const std::string& item, const std::string& units, const std::string& job,
                 const std::string& debit) {
  auto pad = [](std::string t, size_t n) { return t.append(n - t.size(), ' '); };
  return pad(item, 18) + pad("ISSUE OF " + item, 30) + pad("MAIN", 5) + units + "011526" +
         pad(job, 20) + "M" + pad("140000", 8) + pad(debit, 8);
}

TEST_F(Reports, ReconciliationOfARunWorkedByHand) {
  // One run of two transactions: A, 10 units costing 100.00 in two layers (6 and 4 at 10.00),
  // and B, 5 units at 9.95 = 49.75; their job-cost records and distribution lines.
  const std::string entries =
      R"({"rundate":"20260115","runtime":"08000000","station":"ST1","sequence":0,"state":"C","listed":2,"device":3}
{"rundate":"20260115","runtime":"08000000","station":"ST1","sequence":1,"state":"P","amount":100,"transaction":")" +
      ivjc("A", "     10.00", "10045001002", "5100001") +
      R"("}
{"rundate":"20260115","runtime":"08000000","station":"ST1","sequence":2,"state":"P","amount":49.75,"transaction":")" +
      ivjc("B", "      5.00", "10045002001", "5100002") + "\"}\n";
  load("IVJCJRNL", entries);
  load(
      "JCCURTRN",
      R"({"job":"10045001002","date":"011526","type":"M","description":"ISSUE OF A","source":"IVTRNS","units":10,"amount":100,"kind":"7"}
{"job":"10045002001","date":"011526","type":"M","description":"ISSUE OF B","source":"IVTRNS","units":5,"amount":49.75,"kind":"7"}
)");
  load("IVJCDIST", R"({"account":"140000","date":"011526","reference":"10045 001 002","amount":100}
{"account":"5100001","date":"011526","reference":"10045 001 002","amount":-100}
{"account":"140000","date":"011526","reference":"10045 002 001","amount":49.75}
{"account":"5100002","date":"011526","reference":"10045 002 001","amount":-49.75}
)");
  load(
      "IVHIST",
      R"({"item":"A","location":"MAIN","date":"011526","type":"S","source":"JCTRN","units":6,"unit_cost":10,"unit_cost2":10}
{"item":"A","location":"MAIN","date":"011526","type":"S","source":"JCTRN","units":4,"unit_cost":10,"unit_cost2":10}
{"item":"B","location":"MAIN","date":"011526","type":"S","source":"JCTRN","units":5,"unit_cost":9.95,"unit_cost2":9.95}
)");
  Output r = report("reconcile --detail --text rc.txt");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string text = page("rc.txt");
  expectGolden("reconcile.txt", text);
  // 100.00 + 49.75 each way; job cost ends in column 52, debits 69, credits 86, stock 103.
  EXPECT_EQ(lineWith(text, "TOTALS"), cols({{3, "TOTALS"},
                                            {-33, "2"},
                                            {-52, "149.75"},
                                            {-69, "149.75"},
                                            {-86, "149.75"},
                                            {-103, "149.75"},
                                            {106, "AGREES"}}));
  ASSERT_EQ(report("reconcile --csv rc.csv").status, 0);
  EXPECT_EQ(rows(readText(demo_ + "/rc.csv")),
            (std::vector<std::string>{"run_date,run_time,station,posted,journal_amount,job_cost,"
                                      "debits,credits,stock_value,agrees",
                                      "01/15/26,08:00:00,ST1,2,149.75,149.75,149.75,149.75,149.75,"
                                      "yes"}));
}

// A company whose journal and records do not fit the reconciliation's rooms in memory, so that
// its sorting goes through temporary files: 6,000 transactions in three runs, each of its own
// item, job key and description. Undamaged every run agrees; then a job-cost record of the
// third run removed and a credit of the first changed are flagged on their runs alone.
TEST_F(Reports, ReconciliationSortedThroughTemporaryFiles) {
  const Posted p = posted(6000, 2000, 777);
  const std::string &jrn = p.jrn, &trn = p.trn, &dist = p.dist, &hist = p.hist;
  load("IVJCJRNL", jrn), load("IVHIST", hist);
  load("IVJCDIST", std::regex_replace(dist, std::regex("99\\.99"), "4.5"));
  load("JCCURTRN", trn);
  Output r = report("reconcile --text ok.txt");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string ok = page("ok.txt");
  EXPECT_EQ(lineWith(ok, "TOTALS"), cols({{3, "TOTALS"},
                                          {-33, "2000"},
                                          {-52, "9,000.00"},
                                          {-69, "9,000.00"},
                                          {-86, "9,000.00"},
                                          {-103, "9,000.00"},
                                          {106, "AGREES"}}));
  EXPECT_NE(ok.find("EVERY POSTING RUN AGREES"), std::string::npos) << ok;

  // The sorting goes where TMPDIR says: refused with the reason where nothing can be made,
  // the same report where it can.
  const std::string nowhere = dir_.path() + "/no-such-directory", sorting = dir_.path() + "/sort";
  fs::create_directory(sorting);
  auto reconcileIn = [&](const std::string& tmp, const char* file) {
    return in(demo_,
              "TMPDIR=" + quote(tmp) + " " + quote(bin("orvreport")) + " reconcile --text " + file);
  };
  r = reconcileIn(nowhere, "nowhere.txt");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("cannot make a temporary file in " + nowhere + ": No such file"),
            std::string::npos)
      << r.out;
  r = reconcileIn(sorting, "sorted.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(page("sorted.txt"), ok);

  // Entry 4321 loses its job-cost record; the credit of entry 777 is 99.99.
  std::istringstream lines(trn);
  std::string damaged;
  int at = 0;
  for (std::string l; std::getline(lines, l); ++at)
    if (at != 4321) damaged += l + "\n";
  load("JCCURTRN", damaged), load("IVJCDIST", dist);
  r = report("reconcile --csv bad.csv");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(rows(readText(demo_ + "/bad.csv")),
            (std::vector<std::string>{
                "run_date,run_time,station,posted,journal_amount,job_cost,debits,credits,"
                "stock_value,agrees",
                "01/15/26,08:00:00,ST1,2000,9000.00,9000.00,9000.00,9095.49,9000.00,no",
                "01/15/26,09:00:00,ST1,2000,9000.00,9000.00,9000.00,9000.00,9000.00,yes",
                "01/15/26,10:00:00,ST1,2000,9000.00,8995.50,9000.00,9000.00,9000.00,no"}));
  r = report("reconcile --text bad.txt");
  const std::string bad = page("bad.txt");
  EXPECT_EQ(lineWith(bad, "*** CREDIT"), cols({{3, "*** CREDIT 99.99 NOT 4.50"},
                                               {40, "I0177"},
                                               {59, "MAIN"},
                                               {65, "01/15/26"},
                                               {75, "10045017001"},
                                               {97, "ISSUE 00777"}}));
  EXPECT_EQ(lineWith(bad, "*** NO JOB-COST RECORD"), cols({{3, "*** NO JOB-COST RECORD"},
                                                           {40, "I0121"},
                                                           {59, "MAIN"},
                                                           {65, "01/15/26"},
                                                           {75, "10045001001"},
                                                           {97, "ISSUE 04321"}}));
  EXPECT_EQ(bad.find("WITH NO JOURNAL ENTRY"), std::string::npos) << bad;
}

TEST_F(Reports, PdfHoldsThePages) {
  smallCompany();
  ASSERT_EQ(report("jobcost --pdf jc.pdf").status, 0);
  ASSERT_EQ(report("jobcost --text jc.txt").status, 0);
  Output info = run("pdfinfo " + quote(demo_ + "/jc.pdf"));
  EXPECT_NE(info.out.find("Pages:           1"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("612 x 792 pts (letter)"), std::string::npos) << info.out;
  Output pdf = run("pdftotext -layout " + quote(demo_ + "/jc.pdf") + " -");
  for (const char* l : {"TOTAL 10045", "GRAND TOTAL", "LAKESHORE"})
    EXPECT_NE(pdf.out.find(l), std::string::npos) << l << "\n" << pdf.out;
}

TEST_F(Reports, DemoAfterAPostingAgreesAndEachDamageIsFlagged) {
  postDemo();
  Output r = report("reconcile --text ok.txt");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string ok = page("ok.txt");
  EXPECT_NE(ok.find("AGREES\r\n"), std::string::npos) << ok;
  EXPECT_NE(ok.find("EVERY POSTING RUN AGREES"), std::string::npos) << ok;

  // Each damage on a copy of the posted demo: the run is flagged, with the transaction.
  struct Damage {
    const char* name;
    const char* file;
    std::function<std::string(const std::string&)> change;  // of the file's JSON lines
    const char* flag;
  };
  auto dropLine = [](int n) {
    return [n](const std::string& jsonl) {
      std::istringstream s(jsonl);
      std::string out;
      int at = 0;
      for (std::string l; std::getline(s, l); ++at)
        if (at != n) out += l + "\n";
      return out;
    };
  };
  auto firstValue = [](const char* field, const char* to) {
    return [field, to](const std::string& jsonl) {
      return std::regex_replace(jsonl, std::regex(std::string("\"") + field + "\":[-0-9.e]+"),
                                std::string("\"") + field + "\":" + to,
                                std::regex_constants::format_first_only);
    };
  };
  const Damage damages[] = {
      {"a job-cost record removed", "JCCURTRN", dropLine(2), "*** NO JOB-COST RECORD"},
      {"a distribution amount changed", "IVJCDIST", firstValue("amount", "99.99"),
       "*** CREDIT 99.99 NOT 130.80"},
      {"a layer taken changed", "IVHIST", firstValue("unit_cost", "1.5"),
       "*** STOCK VALUE 18.00 NOT 130.80"},
      {"a journal entry removed", "IVJCJRNL", dropLine(3),
       "*** JOB-COST RECORD WITH NO JOURNAL ENTRY"},
  };
  for (const Damage& d : damages) {
    const std::string copy = dir_.path() + "/" + d.file;
    fs::copy(demo_, copy, fs::copy_options::recursive);
    load(d.file, d.change(dump(d.file, copy)), copy);
    Output got = report("reconcile --text bad.txt", copy);
    EXPECT_EQ(got.status, 1) << d.name << ": " << got.out;
    const std::string text = readText(copy + "/bad.txt");
    EXPECT_NE(text.find(d.flag), std::string::npos) << d.name << "\n" << text;
    EXPECT_NE(text.find("*** DOES NOT AGREE"), std::string::npos) << d.name << "\n" << text;
    EXPECT_NE(text.find("*** SOME POSTING RUNS DO NOT AGREE"), std::string::npos) << d.name;
  }
}

TEST_F(Reports, BadSelectionsAreRefusedBeforeAnyOutput) {
  smallCompany();
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"jobcost --date-from 133026", "--date-from 133026: no such date"},
      {"jobcost --date-to 0230", "--date-to 0230: no such date"},
      {"distribution --date-from 020126 --date-to 010126",
       "--date-from 020126 is after --date-to 010126"},
      {"jobcost --job-from 10052 --job-to 10045", "--job-from 10052 is after --job-to 10045"},
      {"jobcost --job-from 99999", "--job-from 99999: no such job in the jobs (JCJOB)"},
      {"jobcost --job-to 10046", "--job-to 10046: no such job"},
      {"jobcost --cost-type MM", "--cost-type MM: one letter"},
      {"ledger", "no report ledger"},
  };
  for (const Case& c : cases) {
    Output r = report(std::string(c.args) + " --text out.txt");
    EXPECT_EQ(r.status, 2) << c.args << ": " << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << ": " << r.out;
    EXPECT_FALSE(fs::exists(demo_ + "/out.txt")) << c.args;
  }
  // A printer the installation does not have: nothing reaches either printer's file.
  Output p = report("jobcost --printer 9");
  EXPECT_EQ(p.status, 2) << p.out;
  EXPECT_NE(p.out.find("--printer 9: the installation has printers 1 to 3"), std::string::npos);
  EXPECT_FALSE(fs::exists(demo_ + "/output/LPT1.PRN"));
  // A selection the report has no use for is said, and the report is written.
  Output r = report("valuation --job-from 10045 --text v.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("valuation has no use for --job-from"), std::string::npos) << r.out;
}

TEST_F(Reports, AFailedOutputIsReported) {
  smallCompany();
  for (const char* out : {"--text /dev/full", "--csv /dev/full", "--text no/such/dir/r.txt",
                          "--pdf no/such/dir/r.pdf"}) {
    Output r = report(std::string("jobcost ") + out);
    EXPECT_EQ(r.status, 1) << out << ": " << r.out;
    EXPECT_NE(r.out.find("orvreport: "), std::string::npos) << out << ": " << r.out;
  }
}

// The same company on the test's PostgreSQL server, the reports run in this process.
class ReportsOnPostgres : public Reports {
 protected:
  void SetUp() override {
    if (rectest::testServer().empty())
      GTEST_SKIP() << "no PostgreSQL server for the tests (ORV_TEST_PG is not set)";
    demo_ = dir_.path() + "/demo";
    Output r = run(quote(bin("orvsetup")) + " demo " + quote(demo_) +
                   " --backend postgresql --url " + quote(rectest::testServer()));
    ASSERT_EQ(r.status, 0) << r.out;
  }
  void TearDown() override {
    std::string k(64, ' '), d(128, ' ');
    Status st = Status::Ok;
    BTRV(Op::Stop, st, k, 0, d, 0, 1);
  }
  // The reconciliation as CSV rows, written in this process; during is called once, at its
  // first progress.
  std::vector<std::string> reconcile(const std::function<void()>& during) {
    loadInstall(demo_ + "/orvane.toml");
    ReportContext ctx;
    ctx.blk = postBlockFromInstall();
    ctx.peek = [seg = CFGAREA().segment](long off) { return cfgPeek(seg, static_cast<int>(off)); };
    std::unique_ptr<Report> r = makeReport(ReportKind::Reconcile);
    EXPECT_EQ(r->open(ctx, Selection{}).message, "");
    std::string csv;
    auto sink = csvSink([&](std::string_view b) { return csv.append(b), true; });
    bool called = false;
    writeReport(*r, *sink, [&](size_t, size_t) {
      if (!called && during) during();
      called = true;
    });
    EXPECT_TRUE(sink->finish());
    return rows(csv);
  }
};

// A report reads from one moment: a second station's change committed while the report reads
// (here: a job-cost record gone after the report has read a thousand journal entries, before
// it reads job cost) is not in it; the next report has it.
TEST_F(ReportsOnPostgres, AReportReadsTheFilesAsTheyStoodAtOneMoment) {
  const Posted p = posted(1500, 1500);
  load("IVJCJRNL", p.jrn), load("IVHIST", p.hist), load("IVJCDIST", p.dist), load("JCCURTRN", p.trn);
  const std::string header =
      "run_date,run_time,station,posted,journal_amount,job_cost,debits,credits,stock_value,agrees";
  bool damaged = false;
  EXPECT_EQ(reconcile([&] {
              load("JCCURTRN", p.trn.substr(p.trn.find('\n') + 1));
              damaged = true;
            }),
            (std::vector<std::string>{
                header, "01/15/26,08:00:00,ST1,1500,6750.00,6750.00,6750.00,6750.00,6750.00,yes"}));
  ASSERT_TRUE(damaged) << "the change was made while the report read";
  EXPECT_EQ(reconcile(nullptr),
            (std::vector<std::string>{
                header, "01/15/26,08:00:00,ST1,1500,6750.00,6745.50,6750.00,6750.00,6750.00,no"}));
}

TEST_F(Reports, ThroughTheMenu) {
  smallCompany();
  // Reports from the main menu; its help; Job cost; a date that is no date is refused and mended;
  // all jobs; detail lines; to a disk file; the viewer; back to the list and to the menu.
  const std::string keys =
      menuKeys("Reports") +
      "{dump}{F1}{dump}{Esc}{Enter}{dump}133026{Enter}{Enter}{Enter}{Enter}"
      "{Enter}{Enter}{dump}{Esc}{dump}{Del}{Del}{Del}{Del}{Del}{Del}{Enter}{Enter}{Enter}{Enter}"
      "{Enter}Y{Enter}{Down}{Down}{Enter}JC{Enter}{dump}{Esc}{dump}{Esc}{dump}{Esc}";
  Output r = in(demo_, "printf '%s' " + quote(keys) + " | ORV_TERM=headless ORV_DUMP=screens " +
                           quote(bin("orvmenu")));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = readText(demo_ + "/screens");
  std::vector<std::string> screens;
  for (size_t at = s.find("--- screen"); at != std::string::npos;) {
    size_t next = s.find("--- screen", at + 1);
    screens.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_EQ(screens.size(), 8u) << s;
  EXPECT_NE(screens[0].find("SELECT REPORT"), std::string::npos) << screens[0];
  EXPECT_NE(screens[0].find("<Enter>=Select,   <F1>=Help,   <Esc>=Return to Menu"),
            std::string::npos);
  EXPECT_NE(screens[1].find("Help: Reports"), std::string::npos) << screens[1];
  EXPECT_NE(screens[1].find("Choose the report to print."), std::string::npos);
  EXPECT_NE(screens[2].find("Date from:"), std::string::npos) << screens[2];
  EXPECT_NE(screens[2].find("Detail lines (Y/N):"), std::string::npos);
  EXPECT_NE(screens[2].find("Esc=Back up"), std::string::npos);
  EXPECT_NE(screens[3].find("Date from 133026: no such date"), std::string::npos) << screens[3];
  EXPECT_NE(screens[5].find("JOB COST REPORT"), std::string::npos) << screens[5];
  EXPECT_NE(screens[5].find("JC.OUT"), std::string::npos) << screens[5];
  EXPECT_NE(screens[6].find("SELECT REPORT"), std::string::npos) << screens[6];
  EXPECT_NE(screens[7].find("MAIN MENU"), std::string::npos) << screens[7];
  // What the menu wrote is what the command line writes with the same selections.
  ASSERT_EQ(report("jobcost --detail --text cli.txt").status, 0);
  const std::string work = demo_ + "/drives/F/ORVANE/WORK/JC.OUT";
  ASSERT_TRUE(fs::exists(work)) << s;
  writeText(demo_ + "/menu.txt", readText(work));
  EXPECT_EQ(page("menu.txt"), page("cli.txt"));
}

}  // namespace
}  // namespace orv
