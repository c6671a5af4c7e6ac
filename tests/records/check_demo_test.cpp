// recutil check over a whole installation: the demo company passes; a damaged copy has each
// fault named by file, key and field, and gives status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/runtime/toolrun.h"

namespace orv {
namespace {

using namespace orv::testing;

// Loads rows (CSV with a header) into file of the installation with recutil, unchecked.
void loadRaw(const std::string& dir, const std::string& dosPath, const std::string& layout,
             const std::string& csv) {
  const std::string path = dir + "/rows.csv";
  // The stream is a temporary, so the rows are flushed and the file closed before recutil reads
  // it. Each call replaces the rows of the call before.
  std::ofstream(path) << csv;
  // The command changes into the installation first, since orvane.toml, rows.csv and the layouts
  // are given relative to it.
  Output r = run("cd " + quote(dir) + " && ORV_CONFIG=orvane.toml " + quote(bin("recutil")) +
                 " load " + quote(dosPath) + " rows.csv --csv --layout layouts/" + layout +
                 ".json");
  // A failed ASSERT returns from this helper only; the calling test is marked failed but runs on.
  ASSERT_EQ(r.status, 0) << r.out;
}

TEST(RecutilCheck, DemoPassesAndADamagedCopyIsNamed) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  // The undamaged copy is checked first, so that the problems found later can only come from the
  // rows loaded below.
  Output clean = run(quote(bin("recutil")) + " check " + quote(dir));
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_EQ(clean.out, "");

  // The first row breaks units and date (month 13) and names an item, an item location and a job
  // that are not on file: five problems. The second has zero units and an unknown type, while its
  // item, location and job are found: two more.
  loadRaw(dir, "D:\\ORVANE\\CO1\\IVJC", "IVJC",
          "item,location,units,date,job,type\n"
          "NOSUCH,MAIN,five,133026,99999000000,M\n"
          "CEMENT-PORT-94,MAIN,0,011526,10045001002,Q\n");
  loadRaw(dir, "D:\\ORVANE\\CO1\\IVLOC", "IVLOC", "item,location\nGONE-ITEM,MAIN\n");
  // Read as YYMMDD, 261399 has month 13, and the quantity of -1 is below the least allowed, 0.
  loadRaw(dir, "D:\\ORVANE\\CO1\\IVLAYER", "IVLAYER",
          "item,location,date,quantity,unit_cost\nCEMENT-PORT-94,MAIN,261399,-1,2\n");
  loadRaw(dir, "D:\\ORVANE\\CO1\\JCJOB", "JCJOB",
          "job_number,customer_number,status\n77777000000,C998,A\n");
  // Invoice 1098 leaves three references blank, but only the customer is reported: a blank job or
  // salesperson is allowed. Invoice 1099 fills all three with numbers that are not on file.
  loadRaw(dir, "D:\\ORVANE\\CO1\\ARJCHDR", "ARJCHDR",
          "invoice_number,invoice_date,customer_number,job_number,salesperson\n"
          "1098,010527,,,\n1099,010527,C998,88888000000,S77\n");
  // C600 has neither terms nor salesperson and must give no line, against C500, where both are
  // filled in and missing.
  loadRaw(dir, "D:\\ORVANE\\CO1\\ARCUST", "ARCUST",
          "customer_number,terms_code,salesperson\nC500,9,S77\nC600,,\n");
  Output bad = run(quote(bin("recutil")) + " check " + quote(dir));
  EXPECT_EQ(bad.status, 1);
  // The whole output is compared, so an extra line or another order fails too. Files come in order
  // of name, not of loading, and within a record the field rules come before the references: for
  // NOSUCH, units and date stand ahead of item, location and job. The total is 2 + 4 + 7 + 2 + 1 +
  // 1 = 17.
  EXPECT_EQ(bad.out,
            "ARCUST C500: terms_code: no terms code 9 on file\n"
            "ARCUST C500: salesperson: no salesperson S77 on file\n"
            "ARJCHDR 1098: customer_number: is empty\n"
            "ARJCHDR 1099: customer_number: no customer C998 on file\n"
            "ARJCHDR 1099: job_number: no job 88888000000 on file\n"
            "ARJCHDR 1099: salesperson: no salesperson S77 on file\n"
            "IVJC CEMENT-PORT-94/MAIN: units: must not be zero\n"
            "IVJC CEMENT-PORT-94/MAIN: type: is not one of L, M, S, E, O\n"
            "IVJC NOSUCH/MAIN: units: is not a number\n"
            "IVJC NOSUCH/MAIN: date: is not a date (MMDDYY)\n"
            "IVJC NOSUCH/MAIN: item: no item NOSUCH on file\n"
            "IVJC NOSUCH/MAIN: location: no item location NOSUCH/MAIN on file\n"
            "IVJC NOSUCH/MAIN: job: no job 99999000000 on file\n"
            "IVLAYER CEMENT-PORT-94/MAIN/261399: date: is not a date (YYMMDD)\n"
            "IVLAYER CEMENT-PORT-94/MAIN/261399: quantity: is out of range (at least 0)\n"
            "IVLOC GONE-ITEM/MAIN: item: no item GONE-ITEM on file\n"
            "JCJOB 77777000000: customer_number: no customer C998 on file\n"
            "recutil: 17 problems\n");
}

// An installation made before rules/ existed: the checks use the rules the programs carry,
// `orvsetup upgrade` writes them in and keeps those the office has, and a rules file that is
// there but wrong is still refused.
TEST(RecutilCheck, AnInstallationWithoutRulesIsCheckedAndUpgraded) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  std::filesystem::remove_all(dir + "/rules");
  EXPECT_EQ(run(quote(bin("recutil")) + " check " + quote(dir)).status, 0);
  // A passing check alone would not show that any rules were applied; a job with a missing
  // customer does.
  loadRaw(dir, "D:\\ORVANE\\CO1\\JCJOB", "JCJOB",
          "job_number,customer_number,status\n77777000000,C998,A\n");
  Output bad = run(quote(bin("recutil")) + " check " + quote(dir));
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out,
            "JCJOB 77777000000: customer_number: no customer C998 on file\n"
            "recutil: 1 problem\n");

  std::filesystem::create_directories(dir + "/rules");
  // An empty list stands for the office's own file. It differs from the shipped one, so the
  // comparison below would show an overwrite. references.json stays absent, for the upgrade to
  // write.
  std::ofstream(dir + "/rules/fields.json") << "{\"fields\": []}\n";
  Output up = run(quote(bin("orvsetup")) + " upgrade " + quote(dir));
  ASSERT_EQ(up.status, 0) << up.out;
  EXPECT_NE(up.out.find("rules/references.json written\n"), std::string::npos) << up.out;
  EXPECT_EQ(up.out.find("rules/fields.json written"), std::string::npos) << up.out;
  EXPECT_EQ(readText(dir + "/rules/references.json"), readText(source("rules/references.json")));
  EXPECT_EQ(readText(dir + "/rules/fields.json"), "{\"fields\": []}\n");

  // This replaces the file the upgrade wrote. The check must now fail instead of falling back on
  // the rules the programs carry.
  std::ofstream(dir + "/rules/references.json") << "[";
  Output broken = run(quote(bin("recutil")) + " check " + quote(dir));
  EXPECT_NE(broken.status, 0) << broken.out;
  EXPECT_EQ(broken.out, "recutil: references: not a JSON object\n");
}

}  // namespace
}  // namespace orv
