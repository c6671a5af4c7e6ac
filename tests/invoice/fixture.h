// The demo company for the invoice tests: commands run in its directory, its records as CSV, and
// invoice headers changed behind the programs' backs, as a raw load would.
#pragma once
#include <gtest/gtest.h>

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

}  // namespace orv::invoicetest
