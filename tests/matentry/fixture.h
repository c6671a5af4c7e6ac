// A small company for the entry tests: an empty installation with a few items, locations,
// layers, jobs and pending transactions loaded raw (unchecked) through recutil.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/runtime/toolrun.h"

namespace orv::entrytest {

using namespace orv::testing;

inline bool has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

inline std::string inDir(const std::string& dir, const std::string& cmd) {
  return "cd " + quote(dir) + " && ORV_CONFIG=orvane.toml " + cmd;
}

// Loads CSV rows into file (a company file of drive D) unchecked; with replace, in place of
// what the installation put there.
inline void loadRaw(const std::string& dir, const std::string& file, const std::string& csv,
                    bool replace = false) {
  std::ofstream(dir + "/raw.csv") << csv;
  Output r = run(inDir(dir, quote(bin("recutil")) + " load 'D:\\ORVANE\\CO1\\" + file +
                                "' raw.csv --csv --layout layouts/" + file + ".json" +
                                (replace ? " --replace" : "")));
  ASSERT_EQ(r.status, 0) << file << ": " << r.out;
}

// The records of file as CSV, in key order.
inline std::string dump(const std::string& dir, const std::string& file) {
  Output r = run(inDir(dir, quote(bin("recutil")) + " dump 'D:\\ORVANE\\CO1\\" + file +
                                "' --csv --layout layouts/" + file + ".json"));
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}

inline std::string makeCompany(const TempDir& tmp) {
  const std::string dir = tmp.path() + "/co";
  Output r = run(quote(bin("orvsetup")) + " install " + quote(dir));
  if (r.status != 0) throw std::runtime_error("orvsetup install: " + r.out);
  loadRaw(dir, "ARCUST", "customer_number,customer_name\nC1,FIRST CUSTOMER\n");
  loadRaw(dir, "JCJOB",
          "job_number,job_name,customer_number,status\n"
          "20001001001,MILL STREET,C1,A\n20002001001,DOCK REPAIR,C1,A\n");
  loadRaw(dir, "JCONE", "record,width1,name1,width2,name2,width3,name3\nR2,5,JOB,3,PHASE,3,COST\n", true);
  loadRaw(dir, "IVITEM",
          "item_number,item_description\nBOLT,HEX BOLT 1/2 IN\nPIPE,STEEL PIPE 2 IN\n");
  loadRaw(dir, "IVLOC",
          "item,location,description,unit_cost,on_hand\n"
          "BOLT,MAIN,HEX BOLT 1/2 IN,0.5,100\nPIPE,MAIN,STEEL PIPE 2 IN,12,3\n");
  loadRaw(dir, "IVLAYER",
          "item,location,date,quantity,unit_cost\n"
          "BOLT,MAIN,260101,10,0.4\nBOLT,MAIN,260201,50,0.45\n");
  return dir;
}

}  // namespace orv::entrytest
