// Batch entry: 100,000 pending transactions imported through matentry --import, every row
// checked (field rules, item, location and job found by key), against recutil load of the same
// rows, which checks field lengths only, in the same run, alternating. And recutil check of a
// company with N records in each of its files, at two sizes, to show it linear in the records.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/tool_timing.h"

namespace {

namespace fs = std::filesystem;
using namespace orv::bench;

// n valid issues over the demo's items, locations and jobs.
void writeIssues(const std::string& path, int n) {
  const char* rows[] = {"CEMENT-PORT-94,MAIN", "REBAR-4-20FT,YARD",  "LUMBER-2X4-8,MAIN",
                        "PAINT-EXT-GAL,MAIN",  "PVC-PIPE-2IN,MAIN",  "WIRE-12-2-250,MAIN",
                        "NAILS-16D-50,MAIN",   "GRAVEL-3/4-TON,YARD"};
  const char* jobs[] = {"10045001002", "10052002001", "10061001001", "10061004002"};
  std::ofstream out(path);
  out << "item,location,units,date,job,type,description\n";
  for (int i = 0; i < n; ++i)
    out << rows[i % 8] << "," << 1 + i % 7 << ".00," << (i % 12 + 1 < 10 ? "0" : "") << i % 12 + 1
        << "1526," << jobs[i % 4] << ",M,ISSUE " << i << "\n";
}

// A company with n records in each of the files the checks read and the issues that refer
// to them, loaded raw.
void writeCompany(const std::string& dir, int n) {
  {
    std::ofstream items(dir + "/items.csv"), locs(dir + "/locs.csv"), jobs(dir + "/jobs.csv"),
        custs(dir + "/custs.csv"), issues(dir + "/issues.csv");
    items << "item_number,item_description\n";
    locs << "item,location,unit_cost,on_hand\n";
    jobs << "job_number,customer_number,status\n";
    custs << "customer_number,customer_name\n";
    issues << "item,location,units,date,job,type\n";
    for (int i = 0; i < n; ++i) {
      const std::string item = "B" + std::to_string(1000000 + i);
      const std::string job = std::to_string(30000000000LL + i);
      const std::string cust = "K" + std::to_string(100000 + i);
      items << item << ",BENCH ITEM\n";
      locs << item << ",MAIN,1.5,10\n";
      jobs << job << "," << cust << ",A\n";
      custs << cust << ",BENCH CUSTOMER\n";
      issues << item << ",MAIN,1,011526," << job << ",M\n";
    }
  }
  const std::pair<const char*, const char*> files[] = {{"IVITEM", "items"},
                                                       {"IVLOC", "locs"},
                                                       {"JCJOB", "jobs"},
                                                       {"ARCUST", "custs"},
                                                       {"IVJC", "issues"}};
  for (auto [file, csv] : files)
    timed(dir, "'" + bin("recutil") + "' load 'D:\\ORVANE\\CO1\\" + file + "' " + csv +
                   ".csv --replace --csv --layout layouts/" + file + ".json");
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const fs::path tmp = fs::temp_directory_path() / ("bench_entry." + std::to_string(::getpid()));
  fs::create_directories(tmp);
  const std::string dir = makeDemo((tmp / "demo").string());
  writeIssues(dir + "/issues.csv", n);
  std::vector<double> load, import;
  for (int round = 0; round < 3; ++round) {
    emptyFile(dir, "IVJC");
    load.push_back(timed(dir, "'" + bin("recutil") +
                                  "' load 'D:\\ORVANE\\CO1\\IVJC' issues.csv --csv --layout "
                                  "layouts/IVJC.json"));
    emptyFile(dir, "IVJC");
    import.push_back(timed(dir, "'" + bin("matentry") + "' --import issues.csv"));
  }
  const double lmin = *std::min_element(load.begin(), load.end()),
               imin = *std::min_element(import.begin(), import.end());
  std::printf(
      "import of %d issues: matentry --import min %.3f s median %.3f s; recutil load "
      "min %.3f s median %.3f s; ratio (min) %.2fx (at most 2x)\n",
      n, imin, median(import), lmin, median(load), imin / lmin);
  orv::bench::figure("bench_entry", "matentry --import of " + std::to_string(n) + " issues", imin,
                     "s", "recutil load " + std::to_string(lmin) + " s");

  // recutil check at a tenth of the size and at the size: time per record.
  double perRecord[2] = {0, 0};
  const int sizes[2] = {n / 10, n};
  for (int k = 0; k < 2; ++k) {
    const std::string co = (tmp / ("co" + std::to_string(k))).string();
    makeDemo(co);
    writeCompany(co, sizes[k]);
    std::vector<double> t;
    for (int round = 0; round < 3; ++round)
      t.push_back(timed(co, "'" + bin("recutil") + "' check " + co, true));
    perRecord[k] = *std::min_element(t.begin(), t.end()) / (5.0 * sizes[k]);
    std::printf("recutil check, %d records in each of 5 files: min %.3f s, %.2f us a record\n",
                sizes[k], *std::min_element(t.begin(), t.end()), perRecord[k] * 1e6);
  }
  std::printf("recutil check: time a record at %d against %d: %.2fx (1x is linear)\n", sizes[1],
              sizes[0], perRecord[1] / perRecord[0]);
  orv::bench::figure(
      "bench_entry", "recutil check a record at " + std::to_string(n), perRecord[1] * 1e6, "us",
      "at " + std::to_string(sizes[0]) + ": " + std::to_string(perRecord[0] * 1e6) + " us");
  fs::remove_all(tmp);
  return imin / lmin <= 2.0 ? 0 : 1;
}
