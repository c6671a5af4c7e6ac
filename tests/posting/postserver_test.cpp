// The posting with its files on a PostgreSQL server that goes away in the middle of the run:
// "Server no longer active" ends the program, and the user's next start posts the rest, each
// transaction once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "postdata/postcalc.h"
#include "postfix.h"
#include "posting/journal.h"
#include "posting/postrun.h"

namespace orv {
namespace {

using namespace posttest;

// A server of the test's own (the shared one serves other tests meanwhile), stopped at the end.
struct OwnServer {
  std::string dir, url;
  OwnServer() {
    char tmpl[] = "/tmp/orv-post-pgXXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir = tmpl;
    if (FILE* p = popen(script("start").c_str(), "r")) {
      char line[512];
      if (std::fgets(line, sizeof line, p)) url = line;
      if (pclose(p) != 0) url.clear();
    }
    while (!url.empty() && url.back() == '\n') url.pop_back();
  }
  ~OwnServer() {
    if (std::system(script("stop").c_str()) != 0) ADD_FAILURE() << "server in " << dir;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string script(const char* cmd) const {
    return std::string(ORV_SOURCE_DIR "/scripts/pgtest.sh ") + cmd + " " + dir;
  }
  bool run(const char* cmd) const { return std::system(script(cmd).c_str()) == 0; }
};

// The server goes after the first commit group, and after the last one (before the run's end
// is written to the journal); the second start posts what the first did not.
TEST(PostServer, AServerGoneMidRunLosesAndDoublesNothing) {
  const int n = kGroupMax + 20;
  for (int haltAfter : {1, n}) {
    OwnServer server;
    if (server.url.empty()) GTEST_SKIP() << "no PostgreSQL server could be started";
    Install in(rectest::Backend::Postgres, server.url);
    JobSegments s;
    s.width[1] = 5, s.width[2] = 3, s.width[3] = 3;
    in.insert("JCONE", r2Record(s));
    std::vector<std::string> pending;
    for (int i = 0; i < n; ++i) pending.push_back(ivjcRecord(txn("A-ITEM", "1")));
    in.insertAll("IVJC", pending);
    in.insert("IVITMLOC", locRecord("A-ITEM", 1000, 2.0));

    PostBlock blk = in.block();
    ScriptUi ui;
    bool halted = false;
    int posted = 0;
    ui.onEscCheck = [&] {
      if (halted || ui.items < haltAfter) return;
      halted = true;
      posted = ui.items;
      ASSERT_TRUE(server.run("halt"));
    };
    EXPECT_EQ(MATXFER(blk, ui, drivePeek), "") << haltAfter;
    ASSERT_TRUE(halted) << haltAfter;
    EXPECT_EQ(ui.said.back(), "SERVER GONE") << haltAfter;
    ASSERT_TRUE(server.run("resume"));

    // The user starts the posting again.
    PostBlock again = in.block();
    ScriptUi ui2;
    (void)MATXFER(again, ui2, drivePeek);
    EXPECT_EQ(ui2.items, n - posted) << haltAfter;
    if (haltAfter < n) {
      EXPECT_LT(posted, n) << "the server goes in the middle of the run";
    }
    EXPECT_TRUE(in.records("IVJC").empty()) << haltAfter;
    EXPECT_EQ(in.records("JCCURTRN").size(), size_t(n)) << haltAfter;
    EXPECT_EQ(in.records("IVJCDIST").size(), size_t(2 * n)) << haltAfter;
    auto loc = in.records("IVITMLOC");
    ASSERT_EQ(loc.size(), 1u);
    EXPECT_DOUBLE_EQ(getF64(loc[0], kLocOnHand), 1000 - n) << haltAfter;
  }
}

// A station waits at its recap's error display (the disk full) and loses its server session
// meanwhile, or just after its user asked to write again (after it found the run still its
// own); a second station starts and prints the first one's unlisted lines on its continuation.
// The first station then writes none of them: every posted line is on exactly one recap.
TEST(PostServer, AStationThatLostItsSessionLeavesItsLinesToTheOneThatTookThemOver) {
  enum Moment { AtTheDisplay, AsTheWriteIsTriedAgain };
  for (Moment moment : {AtTheDisplay, AsTheWriteIsTriedAgain}) {
    SCOPED_TRACE(moment == AtTheDisplay ? "at the display" : "as the write is tried again");
    OwnServer server;
    if (server.url.empty()) GTEST_SKIP() << "no PostgreSQL server could be started";
    const int n = kGroupMax + 20;
    Install in(rectest::Backend::Postgres, server.url);
    std::vector<std::string> pending;
    for (int i = 0; i < n; ++i) pending.push_back(ivjcRecord(txn("A-ITEM", "1")));
    in.insertAll("IVJC", pending);
    in.insert("IVITMLOC", locRecord("A-ITEM", 1000, 2.0));
    const std::string first = in.dir + "/first.out", second = in.dir + "/second.out";
    int atMoment[2], goOn[2];
    ASSERT_EQ(pipe(atMoment), 0);
    ASSERT_EQ(pipe(goOn), 0);
    pid_t a = fork();
    if (a == 0) {
      PostBlock blk = in.block();
      ScriptUi ui;
      ui.channel = std::make_shared<StringChannel>(ui.recap);
      ui.channel->room = 2000;
      ui.outputAnswers = {true};
      // The second station runs whole while this one is held at the moment.
      auto hold = [&] {
        char c = 1;
        if (write(atMoment[1], &c, 1) != 1 || read(goOn[0], &c, 1) != 1) _exit(3);
      };
      ui.onOutputFailed = [&] {
        if (moment == AtTheDisplay) hold();
        ui.channel->room = SIZE_MAX;  // space freed; the user asks to write again
        ui.channel->onRetry = [&] {
          if (moment == AsTheWriteIsTriedAgain) hold();
        };
      };
      (void)MATXFER(blk, ui, drivePeek);
      std::ofstream(first, std::ios::binary) << ui.recap;
      _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(atMoment[0], &c, 1), 1);
    // The first station's session goes: the server ends every session that holds a run.
    const std::string end =
        "psql -q -X '" + server.url +
        "' -c \"SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory'\" "
        ">/dev/null";
    ASSERT_EQ(std::system(end.c_str()), 0);
    pid_t b = fork();
    if (b == 0) {
      PostBlock blk = in.block();
      ScriptUi ui;
      ui.time = "11000000";
      (void)MATXFER(blk, ui, drivePeek);
      std::ofstream(second, std::ios::binary) << ui.recap;
      _exit(0);
    }
    int status = 0;
    waitpid(b, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(write(goOn[1], &c, 1), 1);
    waitpid(a, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::vector<std::string> lines;
    for (const std::string& f : {first, second}) {
      std::ifstream is(f, std::ios::binary);
      for (auto& l : recapLines(std::string((std::istreambuf_iterator<char>(is)), {})))
        lines.push_back(l);
    }
    std::vector<std::string> entries;
    for (auto& r : in.records("IVJCJRNL"))
      if (getI32(r, 24) != 0) entries.push_back(readEntry(r).line);
    EXPECT_EQ(in.records("IVJC").size() + entries.size(), size_t(n));
    // The lines are alike: each entry's line once is the count of lines, in the entries' order.
    EXPECT_EQ(lines.size(), entries.size()) << "every posted line on exactly one recap";
    std::sort(lines.begin(), lines.end());
    std::sort(entries.begin(), entries.end());
    EXPECT_TRUE(lines == entries);
  }
}

}  // namespace
}  // namespace orv
