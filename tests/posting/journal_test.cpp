// The posting journal and the recap written from it: an entry per transaction posted, lines on
// the output before anything can end the run, a failed write that stops the posting, a refused
// transaction left pending, a stop between groups, and the lines a run lost offered again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "postfix.h"
#include "posting/journal.h"
#include "posting/postrun.h"
#include "posting/reprint.h"
#include "runtime/dospath.h"

namespace orv {
namespace {

using namespace posttest;

struct Jrn {
  std::vector<JournalRun> runs;
  std::vector<JournalEntry> entries;  // of every run, in key order
};

Jrn journal(Install& in) {
  Jrn j;
  for (const std::string& r : in.records("IVJCJRNL")) {
    if (getI32(r, 24) == 0)
      j.runs.push_back(readRunRecord(r));
    else
      j.entries.push_back(readEntry(r));
  }
  return j;
}

std::vector<std::string> seedItems(Install& in, int n) {
  std::vector<std::string> recs, items;
  for (int i = 0; i < n; ++i) {
    char item[19];
    snprintf(item, sizeof item, "ITEM%05d", i);
    items.push_back(item);
    recs.push_back(ivjcRecord(txn(item, "1")));
  }
  in.insertAll("IVJC", recs);
  return items;
}

TEST(PostJournal, EveryPostedTransactionHasItsEntryAndItsLineOnTheRecap) {
  Install in;
  in.insert("IVITMLOC", locRecord("A-ITEM", 20, 4.5));
  in.insert("IVJC", ivjcRecord(txn("A-ITEM", "2")));
  in.insert("IVJC", ivjcRecord(txn("B-ITEM", "3")));
  PostBlock blk = in.block();
  blk.COSTMETH = "U";
  ScriptUi ui;
  MATXFER(blk, ui, drivePeek);
  Jrn j = journal(in);
  ASSERT_EQ(j.runs.size(), 1u);
  EXPECT_TRUE(j.runs[0].complete);
  EXPECT_EQ(j.runs[0].listed, 2);
  EXPECT_EQ(j.runs[0].id, (RunId{"20261222", "10000000", "ST1"}));
  EXPECT_EQ(j.runs[0].output, "C:\\ACCT\\WORK\\TEST.OUT");
  ASSERT_EQ(j.entries.size(), 2u);
  EXPECT_EQ(j.entries[0].txn, ivjcRecord(txn("A-ITEM", "2")));
  EXPECT_DOUBLE_EQ(j.entries[0].amount, 9);
  EXPECT_DOUBLE_EQ(j.entries[1].amount, 0);
  EXPECT_EQ(recapLines(ui.recap), (std::vector<std::string>{j.entries[0].line, j.entries[1].line}));

  // A second run in the same hundredth of a second gets the next one.
  in.insert("IVJC", ivjcRecord(txn("C-ITEM", "1")));
  ScriptUi again;
  MATXFER(blk, again, drivePeek);
  j = journal(in);
  ASSERT_EQ(j.runs.size(), 2u);
  EXPECT_EQ(j.runs[1].id.time, "10000001");
}

TEST(PostJournal, AFailedWriteStopsThePostingAndTheNextStartOffersTheMissingLines) {
  const int n = kGroupMax * 3;
  for (bool retry : {false, true}) {
    Install in;
    auto items = seedItems(in, n);
    PostBlock blk = in.block();
    ScriptUi ui;
    ui.channel = std::make_shared<StringChannel>(ui.recap);
    ui.channel->room = 2000;  // the header and a few lines
    if (retry) {
      ui.outputAnswers = {true};
      ui.onOutputFailed = [&] { ui.channel->room = SIZE_MAX; };  // space freed
    }
    MATXFER(blk, ui, drivePeek);
    EXPECT_EQ(ui.said[1], "OUTPUT FAILED 61");
    Jrn j = journal(in);
    size_t posted = j.entries.size(), pending = in.records("IVJC").size();
    EXPECT_EQ(posted + pending, size_t(n));
    EXPECT_EQ(in.records("JCCURTRN").size(), posted);
    if (retry) {
      EXPECT_EQ(pending, 0u);
      EXPECT_EQ(recapLines(ui.recap).size(), size_t(n));
      EXPECT_TRUE(j.runs[0].complete);
      continue;
    }
    // Nothing more is posted once a line cannot be written.
    EXPECT_LE(posted, size_t(kGroupMax));
    const size_t listed = recapLines(ui.recap).size();
    EXPECT_LT(listed, posted);
    EXPECT_EQ(size_t(j.runs[0].listed), listed);
    EXPECT_FALSE(j.runs[0].complete);

    // The next start says so, and prints exactly the lines the recap lacks.
    ScriptUi next;
    next.time = "11000000";
    MATXFER(blk, next, drivePeek);
    EXPECT_EQ(next.said[0],
              std::to_string(posted - listed) + " NOT ON THE RECAP OF 12/22/26 10:00:00 ST1");
    auto lines = recapLines(next.recap);
    ASSERT_GE(lines.size(), posted - listed);
    std::vector<std::string> missing(lines.begin(), lines.begin() + long(posted - listed));
    std::vector<std::string> want;
    for (size_t i = listed; i < posted; ++i) want.push_back(j.entries[i].line);
    EXPECT_EQ(missing, want);
    EXPECT_NE(next.recap.find("SESSION RECAP (CONTINUED)"), std::string::npos);
    j = journal(in);
    EXPECT_TRUE(j.runs[0].complete);
    EXPECT_TRUE(in.records("IVJC").empty());
  }
}

// The start that prints a run's missing lines on a continuation, ended while its viewer shows
// them or after a write that failed part-way: its file holds what it holds, and posts nothing
// more (Esc at its own output).
struct ContinuationUi : ScriptUi {
  std::string host;  // the continuation's file
  bool killedWhileShown = false;
  int outputs = 0;
  std::optional<RecapOutput> chooseOutput(PostBlock& blk) override {
    if (++outputs > 1) return std::nullopt;
    return ScriptUi::chooseOutput(blk);
  }
  void showReport(std::string_view command) override {
    ScriptUi::showReport(command);
    if (killedWhileShown) {
      std::ofstream(host, std::ios::binary) << recap;
      _exit(0);
    }
  }
};

// A continuation is the run's recap as much as the run's own: a next start finds there the
// lines that reached it, and never offers them again.
TEST(PostJournal, AContinuationIsConsultedAsTheRunsOwnRecap) {
  const int n = kGroupMax * 2;
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed while its viewer shows it" : "its write failed part-way");
    Install in;
    seedItems(in, n);
    PostBlock blk = in.block();
    ScriptUi ui;
    ui.channel = std::make_shared<StringChannel>(ui.recap);
    ui.channel->room = 2000;
    MATXFER(blk, ui, drivePeek);
    Jrn j = journal(in);
    const size_t posted = j.entries.size(), listed = recapLines(ui.recap).size();
    ASSERT_LT(listed, posted);
    const std::string host = *hostPath("C:\\ACCT\\WORK\\TEST.OUT");

    pid_t pid = fork();
    if (pid == 0) {
      PostBlock again = in.block();
      ContinuationUi next;
      next.time = "11000000", next.host = host, next.killedWhileShown = killed;
      next.channel = std::make_shared<StringChannel>(next.recap);
      if (!killed) next.channel->room = 1500 + 134 * 20;
      MATXFER(again, next, drivePeek);
      std::ofstream(host, std::ios::binary) << next.recap;
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream is(host, std::ios::binary);
    const auto continued = recapLines(std::string((std::istreambuf_iterator<char>(is)), {}));
    ASSERT_GT(continued.size(), 0u);
    EXPECT_EQ(continued.size() < posted - listed, !killed);

    ScriptUi third;
    third.time = "12000000";
    third.chooseEsc = true;
    MATXFER(blk, third, drivePeek);
    const size_t left = posted - listed - continued.size();
    if (left == 0) {
      for (const std::string& said : third.said)
        EXPECT_EQ(said.find("NOT ON THE RECAP"), std::string::npos) << said;
    } else {
      ASSERT_FALSE(third.said.empty());
      EXPECT_EQ(third.said[0], std::to_string(left) + " NOT ON THE RECAP OF 12/22/26 10:00:00 ST1");
    }
    // Each line on exactly one recap so far: the run's own, then the continuation.
    std::vector<std::string> all = recapLines(ui.recap);
    all.insert(all.end(), continued.begin(), continued.end());
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], j.entries[i].line) << i;
  }
}

TEST(PostJournal, ARefusedTransactionStaysPendingAndIsMarkedOnTheRecap) {
  Install in;
  // This site's job-cost file takes one transaction per job and date.
  std::string key = Install::path("JCCURTRN") + '\0';
  RecDef def;
  def.reclen = 110;
  def.keys.push_back(RecKey{{RecSeg{0, 26, SegType::String}}});
  std::string data = createBuffer(def);
  ASSERT_EQ(bt(Op::Create, 0, key, data, -2), Status::Ok);
  in.insert("IVJC", ivjcRecord(txn("A-ITEM", "1", "JOB1")));
  in.insert("IVJC", ivjcRecord(txn("B-ITEM", "1", "JOB2")));
  in.insert("IVJC", ivjcRecord(txn("C-ITEM", "1", "JOB3")));
  in.insert("JCCURTRN", jcTrnRecord(txn("X-ITEM", "1", "JOB2"), 1, 0));
  PostBlock blk = in.block();
  blk.STATMSG[5] = "DUPLICATE KEY VALUE";
  for (int round = 0; round < 2; ++round) {
    ScriptUi ui;
    ui.time = round ? "11000000" : "10000000";
    MATXFER(blk, ui, drivePeek);
    auto pending = in.records("IVJC");
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].substr(0, 6), "B-ITEM");
    EXPECT_EQ(in.records("JCCURTRN").size(), 3u);
    EXPECT_EQ(in.records("IVJCDIST").size(), 4u);
    auto lines = recapLines(ui.recap);
    ASSERT_EQ(lines.size(), round ? 1u : 3u);
    EXPECT_NE(ui.recap.find(lines[round ? 0 : 1] + "\r\n" + std::string(19, ' ') +
                            "*** NOT POSTED, LEFT PENDING: STATUS 5 DUPLICATE KEY VALUE"),
              std::string::npos);
  }
  Jrn j = journal(in);
  ASSERT_EQ(j.entries.size(), 4u);
  EXPECT_FALSE(j.entries[1].posted);
  EXPECT_EQ(j.entries[1].status, 5);
  EXPECT_FALSE(j.entries[3].posted);
  EXPECT_TRUE(j.runs[0].complete && j.runs[1].complete);
}

TEST(PostJournal, AStopBetweenGroupsEndsTheRunWithItsLinesListed) {
  Install in;
  seedItems(in, kGroupMax * 2);
  PostBlock blk = in.block();
  ScriptUi ui;
  ui.stopAfter = 1;
  EXPECT_EQ(MATXFER(blk, ui, drivePeek), "");  // nothing started after a hangup
  Jrn j = journal(in);
  const size_t posted = j.entries.size();
  EXPECT_GE(posted, 1u);
  EXPECT_EQ(posted + in.records("IVJC").size(), size_t(kGroupMax * 2));
  EXPECT_EQ(recapLines(ui.recap).size(), posted);
  EXPECT_TRUE(j.runs[0].complete);
}

// The lines of a recap with its title lines taken out, and the title lines.
std::pair<std::vector<std::string>, std::vector<std::string>> splitTitles(const std::string& r) {
  std::vector<std::string> body, titles;
  for (size_t at = 0; at < r.size();) {
    size_t e = r.find("\r\n", at);
    std::string l = r.substr(at, e - at);
    (l.find("SESSION RECAP") != std::string::npos ? titles : body).push_back(l);
    at = e == std::string::npos ? r.size() : e + 2;
  }
  return {body, titles};
}

TEST(PostJournal, AReprintEqualsTheOriginalButForItsTitle) {
  Install in;
  seedItems(in, 70);  // two pages
  in.insert("IVJC", ivjcRecord(txn("ITEM00003", "1")));
  PostBlock blk = in.block();
  blk.HDRADDR = 1, blk.COLINE2 = "1 MAIN ST", blk.COLINE3 = "TOWN";
  ScriptUi ui;
  MATXFER(blk, ui, drivePeek);
  // A later run, so the one chosen is not simply the only one.
  in.insert("IVJC", ivjcRecord(txn("LATER", "1")));
  ScriptUi later;
  later.time = "12000000";
  MATXFER(blk, later, drivePeek);

  ScriptUi re;
  re.runChoice = 2;  // newest first: the first run is the second in the list
  REPRINT(blk, re, drivePeek);
  EXPECT_EQ(re.said[0], "RUNS 2");
  EXPECT_EQ(re.said.back(), "RPSHOW C:\\ACCT\\WORK\\TEST.OUT");
  auto [body, titles] = splitTitles(ui.recap);
  auto [rebody, retitles] = splitTitles(re.recap);
  EXPECT_EQ(rebody, body);
  ASSERT_EQ(retitles.size(), 2u);
  ASSERT_EQ(retitles.size(), titles.size());
  for (const std::string& t : retitles)
    EXPECT_NE(t.find("SESSION RECAP - REPRINT"), std::string::npos);
  JournalRun first = journal(in).runs[0];
  first.count = 71;
  EXPECT_EQ(runListItem(first), "12/22/26 10:00:00  ST1         71 TRANSACTIONS  TEST.OUT");
  first.count = 1;
  EXPECT_EQ(runListItem(first), "12/22/26 10:00:00  ST1          1 TRANSACTION   TEST.OUT");
}

}  // namespace
}  // namespace orv
