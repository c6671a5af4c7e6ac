// The posting with its files on a PostgreSQL server that goes away in the middle of the run:
// "Server no longer active" ends the program, and the user's next start posts the rest, each
// transaction once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "postdata/postcalc.h"
#include "postfix.h"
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

}  // namespace
}  // namespace orv
