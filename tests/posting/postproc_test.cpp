// The posting across processes: a record locked by another station, two stations posting at
// once, and a run killed at random moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>

#include "posting/postcalc.h"
#include "posting/postrun.h"
#include "postfix.h"

namespace orv {
namespace {

using namespace posttest;

std::string jobOf(int i) {
  char b[21];
  snprintf(b, sizeof b, "JOB%05d", i);
  return b;
}
std::string itemOf(int i) {
  char b[19];
  snprintf(b, sizeof b, "ITEM%05d", i);
  return b;
}

// n transactions, one item each; even items have two cost layers. The distribution lines
// carry the item key.
void seed(Install& in, int n) {
  std::string jc(64, ' ');
  putText(jc, 0, 2, "JC");
  jc[19] = 'I';
  in.insert("JCCONTRL", jc);
  std::vector<std::string> loc, layers, ivjc;
  for (int i = 0; i < n; ++i) {
    std::string item = itemOf(i);
    loc.push_back(locRecord(item, 100, 4));
    if (i % 2 == 0) {
      layers.push_back(layerRecord(itemLoc(item), {"890101", 2, 1}));
      layers.push_back(layerRecord(itemLoc(item), {"900101", 10, 2}));
    }
    ivjc.push_back(ivjcRecord(txn(item.c_str(), std::to_string(1 + i % 5).c_str(), jobOf(i).c_str())));
  }
  in.insertAll("IVITMLOC", loc), in.insertAll("IVLAYERS", layers), in.insertAll("IVJC", ivjc);
}

// A child process: runs body and ends with its result, never returning into the test.
template <class F>
pid_t child(F body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

int exitCode(pid_t pid) {
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// Holds a no-wait lock on the pending transaction of item until told to let go.
struct LockHolder {
  int ready[2], go[2];
  pid_t pid;
  LockHolder(const std::string& item) {
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(go), 0);
    pid = child([&] {
      std::string key = Install::path("IVJC") + '\0', data(1, '\0');
      if (bt(btop::Open, 1, key, data) != 0) return 10;
      key = itemLoc(item);
      data.assign(106, ' ');
      if (bt(btop::GetEqual + btop::SingleNoWait, 1, key, data) != 0) return 11;
      char c = 1;
      if (write(ready[1], &c, 1) != 1) return 12;
      return read(go[0], &c, 1) == 1 ? 0 : 13;
    });
    close(ready[1]), close(go[0]);
    char c;
    EXPECT_EQ(read(ready[0], &c, 1), 1) << "the lock holder failed";
  }
  int release() {
    char c = 1;
    EXPECT_EQ(write(go[1], &c, 1), 1);
    return exitCode(pid);
  }
  ~LockHolder() {
    close(ready[0]), close(go[1]);
  }
};

TEST(PostLocks, LockedTransactionRetriedThenAskedEscKeepsWhatWasPosted) {
  Install in;
  seed(in, 3);
  auto before = in.records("IVJC");
  LockHolder holder(itemOf(1));
  PostBlock blk = in.block();
  blk.LOCKTRIES = 3;
  ScriptUi ui;  // Esc at the first prompt
  EXPECT_EQ(MATXFER(blk, ui, drivePeek), "JCSHELL");
  EXPECT_EQ(holder.release(), 0);
  EXPECT_EQ(ui.pauses, 3 + 1);
  EXPECT_EQ(ui.locks, 1);
  // The first transaction is posted whole; the other two are pending as they were.
  auto after = in.records("IVJC");
  EXPECT_EQ(after, std::vector<std::string>(before.begin() + 1, before.end()));
  EXPECT_EQ(in.records("JCCURTRN").size(), 1u);
  EXPECT_EQ(in.records("IVJCDIST").size(), 2u);
  EXPECT_EQ(recapLines(ui.recap).size(), 1u);
}

TEST(PostLocks, EnterRetriesUntilTheLockGoes) {
  Install in;
  seed(in, 3);
  auto holder = std::make_unique<LockHolder>(itemOf(0));
  PostBlock blk = in.block();
  blk.LOCKTRIES = 0;  // asked at the first locked answer
  ScriptUi ui;
  ui.lockAnswers = {true, true};
  ui.onLock = [&] {
    if (ui.locks == 2) {
      EXPECT_EQ(holder->release(), 0);
    }
  };
  MATXFER(blk, ui, drivePeek);
  EXPECT_EQ(ui.locks, 2);
  EXPECT_EQ(ui.pauses, 2);
  EXPECT_TRUE(in.records("IVJC").empty());
  EXPECT_EQ(in.records("JCCURTRN").size(), 3u);
}

// Every original transaction is either fully posted or still pending unchanged.
void checkWholeOrPending(Install& in, int n, const std::vector<std::string>& original,
                         std::set<std::string>* postedOut = nullptr) {
  std::map<std::string, std::string> pending;
  for (auto& r : in.records("IVJC")) pending[r.substr(0, 18)] = r;
  std::map<std::string, int> jc, dist;
  for (auto& r : in.records("JCCURTRN")) ++jc[rtrim(r.substr(0, 20))];
  for (auto& r : in.records("IVJCDIST")) ++dist[rtrim(r.substr(14, 18))];
  std::map<std::string, int> hist;
  for (auto& r : in.records("IVHISTRY")) ++hist[rtrim(r.substr(0, 18))];
  std::map<std::string, double> onHand, usage;
  for (auto& r : in.records("IVITMLOC")) onHand[rtrim(r.substr(0, 18))] = getF64(r, kLocOnHand);
  for (auto& r : in.records("IVUSAGE")) usage[rtrim(r.substr(0, 18))] = getF64(r, usagePeriod(13));
  for (int i = 0; i < n; ++i) {
    std::string item = itemOf(i), job = jobOf(i);
    double units = 1 + i % 5;
    std::string key = original[i].substr(0, 18);
    if (pending.count(key)) {
      EXPECT_EQ(pending[key], original[i]) << item;
      EXPECT_EQ(jc[job], 0) << item;
      EXPECT_EQ(dist[item], 0) << item;
      EXPECT_EQ(hist[item], 0) << item;
      EXPECT_EQ(onHand[item], 100) << item;
      EXPECT_EQ(usage.count(item), 0u) << item;
    } else {
      EXPECT_EQ(jc[job], 1) << item;
      EXPECT_EQ(dist[item], 2) << item;
      EXPECT_EQ(hist[item], i % 2 == 0 && units >= 2 ? 2 : 1) << item;
      EXPECT_EQ(onHand[item], 100 - units) << item;
      EXPECT_EQ(usage[item], units) << item;
      if (postedOut) postedOut->insert(item);
    }
  }
}

TEST(PostStations, TwoRunsAtOncePostEveryTransactionExactlyOnce) {
  constexpr int n = 1000;
  Install in;
  seed(in, n);
  auto original = in.records("IVJC");
  std::string recaps[2] = {in.dir + "/recap1", in.dir + "/recap2"};
  pid_t pids[2];
  for (int s = 0; s < 2; ++s) {
    pids[s] = child([&, s] {
      PostBlock blk = in.block();
      // A loaded machine can keep a station waiting longer than an installation would ask.
      blk.LOCKTRIES = 100, blk.LOCKDELAY = 500;
      ScriptUi ui;
      MATXFER(blk, ui, drivePeek);
      std::ofstream(recaps[s]) << ui.recap;
      return ui.locks == 0 ? 0 : 20;
    });
  }
  for (pid_t p : pids) EXPECT_EQ(exitCode(p), 0);
  EXPECT_TRUE(in.records("IVJC").empty());
  std::set<std::string> posted;
  checkWholeOrPending(in, n, original, &posted);
  EXPECT_EQ(posted.size(), size_t(n));
  // Between them the two recaps list every transaction once.
  std::multiset<std::string> listed;
  for (auto& f : recaps) {
    std::ifstream is(f);
    std::string text((std::istreambuf_iterator<char>(is)), {});
    for (auto& l : recapLines(text)) listed.insert(rtrim(l.substr(0, 18)));
  }
  EXPECT_EQ(listed.size(), size_t(n));
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), posted);
}

TEST(PostCrash, KilledAtRandomMomentsLeavesEachTransactionWholeOrPending) {
  constexpr int n = 200;
  std::mt19937 rng(20261222);
  int cutShort = 0;
  for (int round = 0; round < 6; ++round) {
    Install in;
    seed(in, n);
    auto original = in.records("IVJC");
    pid_t pid = child([&] {
      PostBlock blk = in.block();
      ScriptUi ui;
      MATXFER(blk, ui, drivePeek);
      return 0;
    });
    // Killed once some groups have been committed, somewhere inside a later one.
    size_t atLeast = std::uniform_int_distribution<size_t>(1, n / 2)(rng);
    while (in.records("JCCURTRN").size() < atLeast) usleep(500);
    usleep(std::uniform_int_distribution<int>(0, 20000)(rng));
    kill(pid, SIGKILL);
    exitCode(pid);
    std::set<std::string> posted;
    checkWholeOrPending(in, n, original, &posted);
    if (posted.size() < size_t(n)) ++cutShort;
    if (HasFailure()) break;
  }
  EXPECT_GT(cutShort, 0) << "no run was killed before its end";
}

}  // namespace
}  // namespace orv
