// matentry --import: every row through the checks, all or nothing; each refused row named by
// file, line and field, and the files unchanged after a refusal.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/matentry/fixture.h"

namespace orv {
namespace {

using namespace orv::entrytest;

constexpr const char* kHeader = "item,location,units,date,job,type\n";
constexpr const char* kGood = "BOLT,MAIN,5,011526,20001001001,M\n";

Output import(const std::string& dir, const std::string& csv, const std::string& flags = "") {
  std::ofstream(dir + "/in.csv") << csv;
  return run(inDir(dir, quote(bin("matentry")) + " --import in.csv " + flags));
}

TEST(MatentryImport, BadRowsAreRefusedAndNothingChanges) {
  TempDir tmp;
  const std::string dir = makeCompany(tmp);
  // One row is imported first, so that the snapshots below are of a file with something in it; a
  // refusal that emptied IVJC would then show.
  ASSERT_EQ(import(dir, std::string(kHeader) + kGood).status, 0);
  const std::string before = dump(dir, "IVJC"), locs = dump(dir, "IVLOC");
  struct Case {
    const char* what;
    std::string rows;  // after a good first row
    std::string want;  // the refusal lines
  } cases[] = {
      {"units not a number", "BOLT,MAIN,five,011526,20001001001,M\n",
       "in.csv:3: units: is not a number\n"},
      {"units zero", "BOLT,MAIN,0,011526,20001001001,M\n", "in.csv:3: units: must not be zero\n"},
      {"a return without --returns", "BOLT,MAIN,-2,011526,20001001001,M\n",
       "in.csv:3: units: is below zero; a return needs --returns\n"},
      {"no date", "BOLT,MAIN,1,133026,20001001001,M\n",
       "in.csv:3: date: is not a date (MMDDYY)\n"},
      {"date empty", "BOLT,MAIN,1,,20001001001,M\n", "in.csv:3: date: is empty\n"},
      {"empty key field", ",MAIN,1,011526,20001001001,M\n", "in.csv:3: item: is empty\n"},
      {"cost type", "BOLT,MAIN,1,011526,20001001001,X\n",
       "in.csv:3: type: is not one of L, M, S, E, O\n"},
      {"item not on file", "NUT,MAIN,1,011526,20001001001,M\n",
       "in.csv:3: item: no item NUT on file\nin.csv:3: location: no item location NUT/MAIN on "
       "file\n"},
      {"location not on file", "BOLT,YARD,1,011526,20001001001,M\n",
       "in.csv:3: location: no item location BOLT/YARD on file\n"},
      {"job not on file", "BOLT,MAIN,1,011526,20009001001,M\n",
       "in.csv:3: job: no job 20009001001 on file\n"},
      {"a cell too long", "BOLT,MAINYARD,1,011526,20001001001,M\n",
       "in.csv:3: location: longer than 5 bytes\n"},
      {"a wrong column count", "BOLT,MAIN,1,011526\n", "in.csv:3: row: 4 cells, the header has 6\n"},
      {"a quote left open", "BOLT,\"MAIN,1,011526,20001001001,M\n",
       "in.csv:3: row: a quote is not closed\n"},
      {"every bad row is named", "NUT,MAIN,1,011526,20001001001,M\n" + std::string(kGood) +
                                     "BOLT,MAIN,0,011526,20001001001,M\n",
       "in.csv:3: item: no item NUT on file\nin.csv:3: location: no item location NUT/MAIN on "
       "file\nin.csv:5: units: must not be zero\n"},
  };
  // All cases share one company and one snapshot. That works because each must leave the files as
  // they were; a case that did write something would make the later ones fail too.
  for (const Case& c : cases) {
    // The good row ahead of the bad ones is what tests all or nothing: were rows written as they
    // are read, it would be in IVJC by the time the refusal comes.
    Output r = import(dir, std::string(kHeader) + kGood + c.rows);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out, c.want + "matentry: nothing imported\n") << c.what;
    EXPECT_EQ(dump(dir, "IVJC"), before) << c.what;
    EXPECT_EQ(dump(dir, "IVLOC"), locs) << c.what;
  }
}

TEST(MatentryImport, GoodRowsGoInWithDescriptionsReturnsAndWarnings) {
  TempDir tmp;
  const std::string dir = makeCompany(tmp);
  Output r = import(dir,
                    std::string(kHeader) + "PIPE,MAIN,2,011526,20002001001,M\n" +
                        "PIPE,MAIN,2,011626,20002001001,M\nBOLT,MAIN,-1,011726,20001001001,M\n",
                    "--returns");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            "in.csv:3: units: more than the 1 on hand at PIPE/MAIN; the posting takes them all "
            "the same\nmatentry: 3 transactions imported\n");
  const std::string ivjc = dump(dir, "IVJC");
  // The rows gave no description; the import filled it in from the company's records.
  EXPECT_NE(ivjc.find("BOLT,HEX BOLT 1/2 IN,MAIN,-1,011726,20001001001,M"), std::string::npos)
      << ivjc;
  EXPECT_NE(ivjc.find("PIPE,STEEL PIPE 2 IN,MAIN,2,011626,20002001001,M"), std::string::npos)
      << ivjc;
  // A header naming a field the layout does not have refuses the file.
  r = import(dir, "item,colour\nBOLT,RED\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "matentry: in.csv:1: \"colour\" is not a field of the layout\n");
  EXPECT_EQ(dump(dir, "IVJC"), ivjc);
  // A wrong command line.
  EXPECT_EQ(run(inDir(dir, quote(bin("matentry")) + " --returns")).status, 2);
}

}  // namespace
}  // namespace orv
