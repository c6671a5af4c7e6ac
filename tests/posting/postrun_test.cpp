/*
 * Runs the whole posting, MATXFER, against a scratch installation and a scripted user interface,
 * then reads the files back. Each test seeds its input files first, takes the PostBlock from the
 * installation, and judges the run by the program name returned, the messages in ui.said and the
 * records left behind. Together they cover costing by layers and by unit cost, runs that end
 * before posting, an abort between commits, and fatal errors on opening a file.
 */
#include "posting/postrun.h"
#include "base/pad.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "postdata/postcalc.h"
#include "postfix.h"
#include "runtime/screen.h"

namespace orv {
namespace {

using namespace posttest;

// Stores the job segment widths and names, and the control record whose byte 19 selects the
// distribution reference: 'J' puts the job there, 'I' the item.
void seedSetup(Install& in, char ref) {
  JobSegments s;
  s.width[1] = 5, s.width[2] = 3, s.width[3] = 3;
  s.name[1] = "JOB", s.name[2] = "PHASE", s.name[3] = "COST";
  in.insert("JCONE", r2Record(s));
  std::string jc(64, ' ');
  putText(jc, 0, 2, "JC");
  jc[19] = ref;
  in.insert("JCCONTRL", jc);
}

TEST(PostRun, FifoLayersHistoryUsageAndAMissingItem) {
  Install in;
  seedSetup(in, 'J');
  in.insert("IVITMLOC", locRecord("A-ITEM", 20, 4.5));
  in.insert("IVITMLOC", locRecord("C-ITEM", 10.005, 1.25));
  // The oldest layer is used up first: 8 units take 5 at 2.0 and 3 at 3.0, so the issue costs 10 +
  // 9 = 19. The location's own cost of 4.5 plays no part.
  in.insert("IVLAYERS", layerRecord(itemLoc("A-ITEM"), {"890101", 5, 2.0}));
  in.insert("IVLAYERS", layerRecord(itemLoc("A-ITEM"), {"900101", 10, 3.0}));
  in.insert("IVJC", ivjcRecord(txn("A-ITEM", "8")));
  // This item has no location record. It still gets job cost and distribution records, at no cost,
  // but neither history nor usage.
  in.insert("IVJC", ivjcRecord(txn("B-ITEM", "3")));
  in.insert("IVJC", ivjcRecord(txn("C-ITEM", "0.002")));

  PostBlock blk = in.block();
  ScriptUi ui;
  EXPECT_EQ(MATXFER(blk, ui, drivePeek), "JCSHELL");
  EXPECT_EQ(ui.said.back(), "TRANSFERRING CONTROL");
  EXPECT_TRUE(ui.channel->closed);

  EXPECT_TRUE(in.records("IVJC").empty());
  auto loc = in.records("IVITMLOC");
  ASSERT_EQ(loc.size(), 2u);
  EXPECT_DOUBLE_EQ(getF64(loc[0], kLocOnHand), 12);
  // 10.005 - 0.002 = 10.003, and the quantity on hand is stored as 10.00.
  EXPECT_DOUBLE_EQ(getF64(loc[1], kLocOnHand), 10.00);
  auto layers = in.records("IVLAYERS");
  // The emptied 890101 layer is deleted rather than kept at zero; the next one keeps 10 - 3 = 7.
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(readLayer(layers[0]).date, "900101");
  EXPECT_DOUBLE_EQ(readLayer(layers[0]).qty, 7);

  auto hist = in.records("IVHISTRY");
  ASSERT_EQ(hist.size(), 3u);
  // One history record per layer consumed, so the first item has two. The last item has no layers
  // and takes its location's cost, 1.25.
  double want[][2] = {{5, 2.0}, {3, 3.0}, {0.002, 1.25}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(hist[i].substr(29, 6), "SJCTRN");
    EXPECT_DOUBLE_EQ(getF64(hist[i], 35), want[i][0]) << i;
    EXPECT_DOUBLE_EQ(getF64(hist[i], 43), want[i][1]) << i;
  }

  auto usage = in.records("IVUSAGE");
  ASSERT_EQ(usage.size(), 2u);  // none for the missing item
  EXPECT_DOUBLE_EQ(getF64(usage[0], usagePeriod(5)), 8);
  EXPECT_DOUBLE_EQ(getF64(usage[0], usagePeriod(5) + 8), 19);
  EXPECT_DOUBLE_EQ(getF64(usage[0], usagePeriod(13) + 8), 19);
  // The issue's 0.0025 comes out as 0 in the usage amount, while the job cost record below keeps
  // all its decimals.
  EXPECT_DOUBLE_EQ(getF64(usage[1], usagePeriod(13) + 8), 0);

  auto jc = in.records("JCCURTRN");
  ASSERT_EQ(jc.size(), 3u);
  // Keyed by units so that the check does not depend on record order. A lookup needs the identical
  // double, so 0.002 must have been stored unchanged.
  std::map<double, double> amounts;  // units -> cost amount
  for (auto& r : jc) amounts[getF64(r, 71)] = getF64(r, 79);
  EXPECT_DOUBLE_EQ(amounts[8], 19);
  EXPECT_DOUBLE_EQ(amounts[3], 0);
  EXPECT_DOUBLE_EQ(amounts[0.002], 0.0025);
  EXPECT_EQ(jc[0].substr(59, 6), "IVTRNS");

  auto dist = in.records("IVJCDIST");
  ASSERT_EQ(dist.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(dist[i].substr(0, 8), i < 3 ? "14000000" : "50001000") << i;
    EXPECT_EQ(dist[i].substr(14, 30), "10045 PH1 C07                 ") << i;
  }
  // Credits and debits of a transaction in the same order, the debit negated.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(getF64(dist[i + 3], 44), -getF64(dist[i], 44)) << i;
  EXPECT_DOUBLE_EQ(getF64(dist[0], 44), 19);
  EXPECT_DOUBLE_EQ(getF64(dist[2], 44), 0.0025);

  auto lines = recapLines(ui.recap);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 6), "A-ITEM");
  EXPECT_EQ(lines[1].substr(56, 10), "         3");
  EXPECT_EQ(lines[2].substr(56, 10), "      .002");
  // Headings are cut or padded to the segment widths 5, 3 and 3, with a blank between them.
  EXPECT_NE(ui.recap.find("JOB   PHA COS"), std::string::npos);
}

TEST(PostRun, UnitCostItemReferenceNoHistoryNoUsage) {
  Install in;
  seedSetup(in, 'I');
  in.insert("IVITMLOC", locRecord("A-ITEM", 1, 2.5));
  in.insert("IVLAYERS", layerRecord(itemLoc("A-ITEM"), {"890101", 5, 2.0}));
  // A negative quantity adds to stock: 1 - (-2) = 3 on hand. With the unit cost method the amount
  // is -2 * 2.5 = -5 and the layer keeps its 5 units.
  in.insert("IVJC", ivjcRecord(txn("A-ITEM", "-2")));  // a return
  PostBlock blk = in.block();
  blk.COSTMETH = "U", blk.IVHIST = "N", blk.IVUSAGE = "N";
  ScriptUi ui;
  ui.device = 1;
  EXPECT_EQ(MATXFER(blk, ui, drivePeek), "MENU");
  EXPECT_EQ(ui.said.back(), "RETURNING TO MENU");
  EXPECT_DOUBLE_EQ(getF64(in.records("IVITMLOC")[0], kLocOnHand), 3);
  EXPECT_DOUBLE_EQ(readLayer(in.records("IVLAYERS")[0]).qty, 5);
  EXPECT_TRUE(in.records("IVHISTRY").empty());
  EXPECT_TRUE(in.records("IVUSAGE").empty());
  auto dist = in.records("IVJCDIST");
  ASSERT_EQ(dist.size(), 2u);
  EXPECT_EQ(dist[0].substr(14, 30), PADR("A-ITEM", 30));
  EXPECT_DOUBLE_EQ(getF64(dist[0], 44), -5);
}

TEST(PostRun, NothingToPostAndEscInTheOutputSelection) {
  {
    Install in;
    PostBlock blk = in.block();
    ScriptUi ui;
    EXPECT_EQ(MATXFER(blk, ui, drivePeek), "MENU");
    EXPECT_EQ(ui.said,
              (std::vector<std::string>{"NO TRANSACTIONS TO PROCESS", "RETURNING TO MENU"}));
  }
  {
    Install in;
    in.insert("IVJC", ivjcRecord(txn("A-ITEM", "1")));
    PostBlock blk = in.block();
    ScriptUi ui;
    // Leaving the output selection ends the run before anything is posted, so the transaction is
    // still there for the next run.
    ui.chooseEsc = true;
    EXPECT_EQ(MATXFER(blk, ui, drivePeek), "MENU");
    EXPECT_EQ(in.records("IVJC").size(), 1u);
    EXPECT_TRUE(in.records("JCCURTRN").empty());
  }
}

// The records of a file as another station sees them: only what has been committed.
int committedCount(const std::string& path) {
  // A separate process does the counting, because a reader inside this one might see uncommitted
  // changes. Failure gives -1, which cannot equal a real count.
  const char* bin = std::getenv("ORV_BIN");
  std::string cmd = std::string(bin ? bin : ".") + "/recutil stat '" + path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512] = {};
  size_t got = fread(buf, 1, sizeof buf - 1, p);
  pclose(p);
  std::string out(buf, got);
  // The search text is ten characters long, so the number is parsed from just behind its colon.
  size_t at = out.find("\"records\":");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 10);
}

TEST(PostRun, AbortStopsThePostingAtATransactionBoundary) {
  // More than one commit's worth, so that the abort comes before the end.
  const size_t n = kGroupMax + 6;
  std::vector<std::string> recs;
  for (size_t i = 0; i < n; ++i)
    recs.push_back(ivjcRecord(txn(("ITEM-" + std::to_string(i)).c_str(), "1")));
  for (bool yes : {true, false}) {
    Install in;
    in.insertAll("IVJC", recs);
    PostBlock blk = in.block();
    ScriptUi ui;
    ui.escAfter = 1, ui.abortAnswer = yes;
    // Holds the number of items posted at the last key check made while escAfter was not negative.
    // If the abort is confirmed, exactly that many must be posted; if it is declined, all n.
    size_t asked = 0;
    // Looking for a key shows the screen, which waits while the terminal is too small: by then
    // every transaction posted is committed, so no other station waits on this one.
    ui.onEscCheck = [&] {
      if (ui.escAfter >= 0) asked = static_cast<size_t>(ui.items);
      // Posting removes the transaction from IVJC, so the committed remainder must be n less the
      // items handled so far.
      EXPECT_EQ(committedCount(in.dir + "/ACCT/CO1/IVJC"), static_cast<int>(n) - ui.items);
    };
    MATXFER(blk, ui, drivePeek);
    size_t posted = yes ? asked : n;
    EXPECT_GE(asked, 1u);
    EXPECT_LT(asked, n);
    EXPECT_EQ(in.records("IVJC").size(), n - posted) << yes;
    EXPECT_EQ(in.records("JCCURTRN").size(), posted) << yes;
    EXPECT_EQ(recapLines(ui.recap).size(), posted) << yes;
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

using namespace posttest;

TEST(PostRun, FatalDisplayEndsTheRunAndTheMenuFollows) {
  {
    // A slot that still holds a directory is never opened.
    Install in;
    in.insert("IVJC", ivjcRecord(txn("A-ITEM", "1")));
    PostBlock blk = in.block();
    // Slot 18 belongs to JCCURTRN in this run, as the fatal message shows. The status there is 0
    // because no open was attempted; the reason is in STATMSG[0].
    blk.SLOTPATH[18] = "C:\\ELSEWHERE";
    ScriptUi ui;
    EXPECT_EQ(MATXFER(blk, ui, drivePeek), "MENU");
    EXPECT_EQ(blk.STATMSG[0], "File No. 18 in use prior to open");
    EXPECT_EQ(ui.said, (std::vector<std::string>{"FATAL 0 JCCURTRN", "RETURNING TO MENU"}));
    EXPECT_EQ(in.records("IVJC").size(), 1u);
  }
  {
    // A posting file that is missing: its status in the fatal display, nothing posted.
    Install in;
    in.insert("IVJC", ivjcRecord(txn("A-ITEM", "1")));
    // The file's entry is deleted straight from the database, and the connection is closed before
    // the run opens the same database.
    sqlite3* db = nullptr;
    sqlite3_open((in.dir + "/ACCT/CO1/records.db").c_str(), &db);
    ASSERT_EQ(
        sqlite3_exec(db, "DELETE FROM files WHERE name = 'IVJCDIST'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    PostBlock blk = in.block();
    ScriptUi ui;
    EXPECT_EQ(MATXFER(blk, ui, drivePeek), "MENU");
    EXPECT_EQ(ui.said.front(), "FATAL 12 IVJCDIST");
    EXPECT_EQ(in.records("IVJC").size(), 1u);
  }
}

}  // namespace
}  // namespace orv
