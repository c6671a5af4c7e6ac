// The proof list: byte for byte on a small company, flagged transactions with their reasons;
// and on the demo company, every extension is what the posting then charges.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "base/bytes.h"
#include "matentry/proof.h"
#include "postdata/postcalc.h"
#include "postdata/postinst.h"
#include "posting/postrun.h"
#include "records/record_file.h"
#include "runtime/install.h"
#include "runtime/system.h"
#include "tests/runtime/menu_keys.h"
#include "tests/matentry/fixture.h"
#include "tests/posting/postfix.h"

namespace orv {
namespace {

using namespace orv::entrytest;

// Read in binary, so that line ends reach the byte-for-byte comparison unchanged.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ProofList, SmallCompanyByteForByte) {
  TempDir tmp;
  const std::string dir = makeCompany(tmp);
  // Raw rows, as recutil lets them in: a bad unit count, a job not on file, a location not
  // on file; the layers of BOLT are used up by the first rows.
  loadRaw(dir, "IVJC",
          "item,description,location,units,date,job,type\n"
          "BOLT,HEX BOLT 1/2 IN,MAIN,8,011526,20001001001,M\n"
          "BOLT,HEX BOLT 1/2 IN,MAIN,12,011626,20002001001,M\n"
          "BOLT,HEX BOLT 1/2 IN,MAIN,50,011726,20001001001,M\n"
          "PIPE,STEEL PIPE 2 IN,MAIN,five,011826,20002001001,M\n"
          "PIPE,STEEL PIPE 2 IN,YARD,1,011926,20009001001,L\n");
  // The BOLT rows ask for 8 + 12 + 50 = 70 where its two layers hold 10 + 50 = 60, so the third
  // row runs past them.
  Output r = run(inDir(dir, quote(bin("matentry")) + " --proof --text proof.txt"));
  EXPECT_EQ(r.status, 0) << r.out;
  // Transactions are counted, not problems: the last row has both its location and its job
  // missing, yet with the "five" row the count is 2. Neither makes the run itself fail.
  EXPECT_EQ(r.out, "matentry: 2 transactions fail a check\n");
  std::string got = slurp(dir + "/proof.txt");
  // The run's date is today's.
  got = std::regex_replace(got, std::regex("^(\\d\\d/\\d\\d/\\d\\d)", std::regex::multiline),
                           "MM/DD/YY", std::regex_constants::format_first_only);
  // Just the first date at the start of a line was masked above; any later one is compared as
  // printed.
  const std::string want = slurp(source("tests/matentry/golden/proof.txt"));
  EXPECT_EQ(got, want);
  // On a difference the output is left beside the golden file, to be compared or taken over.
  if (got != want) std::ofstream(source("tests/matentry/golden/proof.txt.got")) << got;
}

TEST(ProofList, ExtensionsAreWhatThePostingCharges) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  loadInstall(dir + "/orvane.toml");
  PostBlock blk = postBlockFromInstall();
  std::vector<std::string> proof, posted;
  {
    Checker checker = Checker::ofThisInstallation();
    // Priced before MATXFER runs, while the transactions are still pending.
    for (const Priced& p : pricePending(checker, blk.COSTMETH)) {
      // problems[0] is read only when the check fails, so an empty list is never indexed.
      EXPECT_TRUE(p.problems.empty()) << p.txn.item << " " << p.problems[0].what;
      std::ostringstream s;
      s << rtrim(p.txn.job) << "|" << p.txn.date << "|" << p.units << "|" << p.extension;
      proof.push_back(s.str());
    }
  }
  posttest::ScriptUi ui;
  const CfgLocation cfg = CFGAREA();
  MATXFER(blk, ui, [cfg](long off) { return cfgPeek(cfg.segment, static_cast<int>(off)); });
  {
    RecordFile trn("JCCURTRN");
    std::string key, rec;
    // Reads the whole file in the order of key 0. Any status but Ok ends the loop, so a read that
    // fails early shows up as a shorter list below.
    for (Status st = trn.read(Op::GetFirst, 0, key, rec); st == Status::Ok;
         st = trn.read(Op::GetNext, 0, key, rec)) {
      std::ostringstream s;
      // The same four parts in the same order as the proof's lines. The posted amount is rounded
      // here but the extension is not, so the extension must come already rounded to match.
      s << rtrim(getText(rec, kJcTrnJob)) << "|" << getText(rec, kJcTrnDate) << "|"
        << getF64(rec, kJcTrnUnits) << "|" << RND2(getF64(rec, kJcTrnAmount));
      posted.push_back(s.str());
    }
  }
  // Keeps two empty lists from passing as equal.
  ASSERT_EQ(proof.size(), 25u);
  // The two lists come in different orders; sorting leaves duplicates in, so a transaction charged
  // twice still differs.
  std::sort(proof.begin(), proof.end()), std::sort(posted.begin(), posted.end());
  EXPECT_EQ(proof, posted);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

using namespace orv::entrytest;

TEST(ProofList, ThePostingFirstSaysHowManyFailAndOffersIt) {
  TempDir tmp;
  const std::string dir = makeDemo(tmp);
  // Added to the demo's own pending transactions, not in place of them; the count of 1 below thus
  // also says that the others pass.
  loadRaw(dir, "IVJC", "item,location,units,date,job,type\nNOSUCH,MAIN,1,011526,10045001002,M\n");
  const std::string before = dump(dir, "IVJC");
  // The first dump catches the offer, Enter accepts it, and the second dump catches the proof
  // list; Esc then backs out without posting.
  std::ofstream(dir + "/keys") << menuKeys("Post inventory to job cost") +
                                       "{dump}{Enter}{dump}{Esc}" + menuKeys("Exit");
  Output r = run(inDir(dir, "ORV_TERM=headless ORV_DUMP=screens " + quote(bin("orvmenu")) +
                                " < keys"));
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string s = readText(dir + "/screens");
  const size_t second = s.find("--- screen 2");
  // Without a second screen the substr calls below would throw instead of failing with the dump
  // shown.
  ASSERT_NE(second, std::string::npos) << s;
  EXPECT_TRUE(has(s.substr(0, second), "1 pending transaction fails a check")) << s;
  EXPECT_TRUE(has(s.substr(0, second), "See the proof list first")) << s;
  EXPECT_TRUE(has(s.substr(second), "INVENTORY ISSUES TO JOBS PROOF LIST")) << s;
  EXPECT_TRUE(has(s.substr(second), "OUTPUT SELECTION")) << s;
  EXPECT_EQ(dump(dir, "IVJC"), before);  // nothing posted
}

}  // namespace
}  // namespace orv
