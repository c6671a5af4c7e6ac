// The demo company for the invoice tests: commands run in its directory, its records as CSV, and
// invoice headers changed behind the programs' backs, as a raw load would.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/runtime/toolrun.h"

namespace orv::invoicetest {

using namespace orv::testing;

inline std::string inDir(const std::string& dir, const std::string& cmd) {
  return "cd " + quote(dir) + " && ORV_CONFIG=orvane.toml " + cmd;
}

// The records of a company file as CSV, in key order.
inline std::string dump(const std::string& dir, const std::string& file) {
  Output r = run(inDir(dir, quote(bin("recutil")) + " dump 'D:\\ORVANE\\CO1\\" + file +
                                "' --csv --layout layouts/" + file + ".json"));
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}

// Replaces text `from` by `to` in the invoice headers' JSON lines and loads them back raw.
inline void editHeaders(const std::string& dir, const std::string& from, const std::string& to) {
  Output r = run(inDir(dir, quote(bin("recutil")) +
                                " dump 'D:\\ORVANE\\CO1\\ARJCHDR' --layout layouts/ARJCHDR.json"
                                " | sed " + quote("s/" + from + "/" + to + "/") + " > h.jsonl && " +
                                quote(bin("recutil")) +
                                " load 'D:\\ORVANE\\CO1\\ARJCHDR' h.jsonl --replace --layout "
                                "layouts/ARJCHDR.json"));
  ASSERT_EQ(r.status, 0) << r.out;
}

// A posting run of n issues of job 10045001002, cost code 0101, 2 bags each charged 21.80, and
// one issue of another job, written to the journal as the posting writes it.
inline void postIssues(const std::string& dir, int n) {
  std::ofstream out(dir + "/jrnl.jsonl");
  auto txn = [](const std::string& job) {
    std::string t = "CEMENT-PORT-94";
    t.resize(18, ' ');
    t += std::string(30, ' ') + "MAIN " + "         2" + "010227";
    std::string j = job;
    j.resize(20, ' ');
    return t + j + "M";
  };
  out << R"({"rundate":"20270102","runtime":"09000000","station":"ST1","sequence":0,"state":"C"})"
      << '\n';
  for (int i = 1; i <= n + 1; ++i)
    out << R"({"rundate":"20270102","runtime":"09000000","station":"ST1","sequence":)" << i
        << R"(,"state":"P","amount":21.8,"transaction":")"
        << txn(i <= n ? "100450010020101" : "10045001003") << "\"}\n";
  out.close();
  Output r = run(inDir(dir, quote(bin("recutil")) +
                                " load 'D:\\ORVANE\\CO1\\IVJCJRNL' jrnl.jsonl --replace --layout "
                                "layouts/IVJCJRNL.json"));
  ASSERT_EQ(r.status, 0) << r.out;
}

}  // namespace orv::invoicetest
