// The posting across processes: a record locked by another station, two stations posting at
// once, and a run killed at random moments, its journal and recap checked against each other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <set>

#include "base/pad.h"
#include "base/text.h"
#include "postdata/postcalc.h"
#include "postfix.h"
#include "posting/journal.h"
#include "posting/postrun.h"
#include "runtime/system.h"
#include "tests/recman/faultvfs.h"
#include "tests/recman/pgsessions.h"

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
    ivjc.push_back(
        ivjcRecord(txn(item.c_str(), std::to_string(1 + i % 5).c_str(), jobOf(i).c_str())));
  }
  in.insertAll("IVITMLOC", loc), in.insertAll("IVLAYERS", layers), in.insertAll("IVJC", ivjc);
}

// A child process: runs body and ends with its result, never returning into the test. It
// dies with the test: left waiting at a prompt, it would keep the test's output open.
template <class F>
pid_t child(F body) {
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    rectest::nameSessions();
    _exit(body());
  }
  return pid;
}

int exitCode(pid_t pid) {
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// Kills a child where it is; returns once the server has finished what it left under way.
void killChild(pid_t pid) {
  kill(pid, SIGKILL);
  exitCode(pid);
  EXPECT_TRUE(rectest::sessionsEnded(pid)) << "the killed run's session did not end";
}

// Holds a no-wait lock on the record of file with key (the pending transaction of an item by
// default) until told to let go.
struct LockHolder {
  int ready[2], go[2];
  pid_t pid;
  LockHolder(const std::string& item, const std::string& file = "IVJC", int reclen = 106,
             std::string key = "") {
    if (key.empty()) key = itemLoc(item);
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(go), 0);
    pid = child([&] {
      std::string k = Install::path(file) + '\0', data(1, '\0');
      if (bt(Op::Open, 1, k, data) != Status::Ok) return 10;
      k = key;
      data.assign(size_t(reclen), ' ');
      if (bt(withLock(Op::GetEqual, Lock::SingleNoWait), 1, k, data) != Status::Ok) return 11;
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
  ~LockHolder() { close(ready[0]), close(go[1]); }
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

TEST(PostLocks, ALockMidGroupCommitsAndListsWhatWasFinishedBeforeAsking) {
  // Item 4's location or layer record is held by another station: the transactions before it
  // are posted, committed and listed before LOCK ACTIVE; Esc leaves them posted. A job-cost record
  // held elsewhere keeps nothing waiting: the posting only adds to that file.
  struct Case {
    const char* file;
    int reclen;
    std::string key;
    size_t posted;
  } cases[] = {
      {"IVITMLOC", 160, itemLoc(itemOf(4)), 4},
      // The layer search of item 3 (which has none) finds item 4's first layer and waits on it.
      {"IVLAYERS", 45, itemLoc(itemOf(4)) + "890101", 3},
      {"JCCURTRN", 110, "", 8},
  };
  for (const Case& c : cases) {
    Install in;
    seed(in, 8);
    if (std::string(c.file) == "JCCURTRN")
      in.insert("JCCURTRN", jcTrnRecord(txn("X", "1", "OTHER"), 1, 0));
    std::string key = c.key.empty() ? PADR("OTHER", 20) + "052391" : c.key;
    LockHolder holder(itemOf(4), c.file, c.reclen, key);
    PostBlock blk = in.block();
    // The retries of the location take more than a second, and the screen says what for.
    const bool slow = std::string(c.file) == "IVITMLOC";
    blk.LOCKTRIES = slow ? 12 : 1, blk.LOCKDELAY = slow ? 1000 : 1;
    ScriptUi ui;  // Esc at the prompt
    size_t listedAtPrompt = 0;
    ui.onLock = [&] { listedAtPrompt = recapLines(ui.recap).size(); };
    MATXFER(blk, ui, drivePeek);
    EXPECT_EQ(holder.release(), 0) << c.file;
    EXPECT_EQ(ui.locks, c.posted < 8 ? 1 : 0) << c.file;
    EXPECT_EQ(ui.waits, slow ? std::vector<std::string>{"IVITMLOC"} : std::vector<std::string>{})
        << c.file;
    EXPECT_EQ(listedAtPrompt, c.posted < 8 ? c.posted : 0) << c.file;
    EXPECT_EQ(in.records("IVJC").size(), 8 - c.posted) << c.file;
    EXPECT_EQ(in.records("IVJCDIST").size(), 2 * c.posted) << c.file;
    EXPECT_EQ(recapLines(ui.recap).size(), c.posted) << c.file;
    // The location of the transaction under way is as it was.
    auto loc = in.records("IVITMLOC");
    EXPECT_EQ(getF64(loc[c.posted < 8 ? c.posted : 7], kLocOnHand), c.posted < 8 ? 100 : 97)
        << c.file;
  }
}

// Esc while the screen says that the run waits for another station's record is not left
// waiting out the retries: LOCK ACTIVE asks at once.
TEST(PostLocks, EscWhileWaitingAsksAtOnce) {
  Install in;
  seed(in, 8);
  LockHolder holder(itemOf(4), "IVITMLOC", 160, itemLoc(itemOf(4)));
  PostBlock blk = in.block();
  blk.LOCKTRIES = 1000, blk.LOCKDELAY = 100;  // 1000 retries 10 ms apart
  ScriptUi ui;  // Esc at the prompt
  ui.onEscCheck = [&] {
    if (!ui.waits.empty()) ui.escAfter = 0;  // Esc typed once the wait is shown
  };
  MATXFER(blk, ui, drivePeek);
  EXPECT_EQ(holder.release(), 0);
  EXPECT_EQ(ui.waits, std::vector<std::string>{"IVITMLOC"});
  EXPECT_EQ(ui.locks, 1);
  EXPECT_LT(ui.pauses, 500) << "the retries went on after Esc";
  EXPECT_EQ(in.records("IVJC").size(), 4u);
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

// The runs across processes on each backend.
struct PostStations : ::testing::TestWithParam<rectest::Backend> {
  void SetUp() override { ORV_NEED_BACKEND(GetParam()); }
};
using PostCrash = PostStations;

TEST_P(PostStations, TwoRunsAtOncePostEveryTransactionExactlyOnce) {
  constexpr int n = 1000;
  Install in(GetParam());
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

// A recap file written as the posting's disk output would be; slow makes every write stop
// half-way for a while, so that a kill finds the run in the middle of one. With powerCut what
// is written reaches the file only when synced, as after a power cut only synced data is on
// the disk: a kill then acts as a machine that lost its power.
struct FileSink : ReportChannel {
  int fd;
  bool slow, powerCut;
  std::string unsynced;
  size_t room = SIZE_MAX;  // bytes that fit before the disk is full
  FileSink(const std::string& path, bool s, bool cut = false)
      : fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)), slow(s), powerCut(cut) {}
  int sync() override {
    if (::write(fd, unsynced.data(), unsynced.size()) != ssize_t(unsynced.size())) return 5;
    unsynced.clear();
    return 0;
  }
  size_t write(std::string_view b) override {
    b = b.substr(0, room);
    if (room != SIZE_MAX) room -= b.size();
    if (powerCut) {
      unsynced += b;
      return b.size();
    }
    size_t half = slow ? b.size() / 2 : b.size();
    size_t n = size_t(std::max<ssize_t>(0, ::write(fd, b.data(), half)));
    if (slow) usleep(300);
    if (n == half && half < b.size())
      n += size_t(std::max<ssize_t>(0, ::write(fd, b.data() + half, b.size() - half)));
    return n;
  }
  std::string error() const override { return "CRASH.OUT: write failed"; }
  int errorNumber() const override { return 57; }
  void retry() override {}
  int close() override { return sync() | ::close(fd); }
};

// The posting screen of a run that is killed: its recap goes to a real file, and at the abort
// prompt it waits until it is killed.
struct CrashUi : ScriptUi {
  std::string file, name = "C:\\ACCT\\WORK\\CRASH.OUT";
  bool slow = false, powerCut = false;
  size_t room = SIZE_MAX;   // of the disk the recap goes to
  bool firstOutputOnly = false;  // Esc at any output selection after the first
  int outputs = 0;
  std::optional<RecapOutput> chooseOutput(PostBlock&) override {
    if (firstOutputOnly && outputs++ > 0) return std::nullopt;
    RecapOutput o;
    o.DEVICE = 3, o.PGLEN = 66, o.LPP = 61;
    o.name = name;
    auto sink = std::make_shared<FileSink>(file, slow, powerCut);
    sink->room = room;
    o.channel = sink;
    return o;
  }
  bool confirmAbort() override {
    for (;;) pause(10000);
  }
  // The recap's error display waits for the user, who never comes.
  bool outputFailed(int, std::string_view) override {
    for (;;) pause(10000);
  }
};

// The lines of a recap file that reached it whole: a line cut off by a kill is not on the
// recap, one that lacks only the line feed after its carriage return is.
std::string wholeLines(const std::string& text) {
  size_t end = text.rfind('\r');
  return end == std::string::npos ? "" : text.substr(0, end + 1) + "\n";
}

// Trials of the kill campaign: a few in the normal run, more for a soak (ORV_TRIALS).
int campaignTrials() {
  const char* n = std::getenv("ORV_TRIALS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 12;
}

TEST_P(PostCrash, KilledAtRandomMomentsLeavesEveryTransactionOnceAndTheMissingLinesOffered) {
  constexpr int n = 1000;
  std::mt19937 rng(20261222);
  int cutShort = 0;
  // Killed anywhere, at the abort prompt, while a recap line is being written, at the recap's
  // error display (the disk full), by a power cut (what the recap file had not synced is lost,
  // and on SQLite every write to a record file since its last sync, at a write chosen at
  // random), and anywhere again with the next start killed while it prints the lines missing.
  enum Moment { Anywhere, AtThePrompt, InAWrite, PowerCut, AtTheErrorDisplay, InTheContinuation };
  const bool sqlite = GetParam() == rectest::Backend::Sqlite;
  int powerCuts = 0;
  for (int trial = 0; trial < campaignTrials(); ++trial) {
    const Moment m = Moment(trial % 6);
    SCOPED_TRACE("trial " + std::to_string(trial) + ", moment " + std::to_string(m));
    const long cutAt = std::uniform_int_distribution<long>(1, 1500)(rng);
    Install in(GetParam());
    seed(in, n);
    auto original = in.records("IVJC");
    const std::string file = in.dir + "/ACCT/WORK/CRASH.OUT";
    size_t atLeast = std::uniform_int_distribution<size_t>(1, n / 2)(rng);
    const size_t room = std::uniform_int_distribution<size_t>(1000, 60000)(rng);
    if (m == AtTheErrorDisplay) atLeast = 1;
    pid_t pid = child([&] {
      PostBlock blk = in.block();
      CrashUi ui;
      ui.file = file, ui.slow = m == InAWrite, ui.powerCut = m == PowerCut;
      if (m == AtTheErrorDisplay) ui.room = room;
      if (m == AtThePrompt) ui.escAfter = int(atLeast);
      if (m == PowerCut && sqlite) {
        faultvfs::install();
        faultvfs::cutAt = cutAt;
      }
      MATXFER(blk, ui, drivePeek);
      return 0;
    });
    if (m == PowerCut && sqlite) {
      const int status = exitCode(pid);
      EXPECT_TRUE(status == faultvfs::kPowerCut || status == 0) << status;
      powerCuts += status == faultvfs::kPowerCut;
    } else {
      // A run that fails ends by itself: then the test says so rather than wait for ever.
      bool ended = false;
      while (!ended && in.count("JCCURTRN") < atLeast) {
        ended = waitpid(pid, nullptr, WNOHANG) == pid;
        usleep(200);
      }
      ASSERT_GE(in.count("JCCURTRN"), atLeast) << "the run ended before it was killed";
      usleep(std::uniform_int_distribution<int>(0, m == AtThePrompt ? 200000 : 20000)(rng));
      if (!ended) killChild(pid);
    }

    // Every transaction is pending or in the journal, never both, never neither.
    std::set<std::string> posted;
    checkWholeOrPending(in, n, original, &posted);
    if (posted.size() < size_t(n)) ++cutShort;
    std::vector<JournalEntry> entries;
    std::vector<std::string> runOf;  // the time (HHMMSS) of each entry's run
    for (auto& r : in.records("IVJCJRNL"))
      if (getI32(r, 24) != 0) entries.push_back(readEntry(r)), runOf.push_back(r.substr(8, 6));
    std::set<std::string> journaled;
    for (auto& e : entries) journaled.insert(rtrim(e.txn.substr(0, 18)));
    EXPECT_EQ(journaled, posted) << m;
    EXPECT_EQ(entries.size(), posted.size()) << m;

    // The next start offers exactly the lines that the recap file lacks.
    std::ifstream is(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(is)), {});
    auto listed = recapLines(wholeLines(text));
    if (m == InTheContinuation) {
      // The next start prints the missing lines on a file of its own, and is killed at a
      // random moment: before, while or after it writes them.
      const std::string file2 = in.dir + "/ACCT/WORK/CRASH2.OUT";
      pid_t second = child([&] {
        PostBlock blk = in.block();
        CrashUi ui;
        ui.time = "10300000";
        ui.file = file2, ui.name = "C:\\ACCT\\WORK\\CRASH2.OUT", ui.slow = true;
        ui.firstOutputOnly = true;
        MATXFER(blk, ui, drivePeek);
        return 0;
      });
      usleep(std::uniform_int_distribution<int>(0, 60000)(rng));
      killChild(second);
      std::ifstream is2(file2, std::ios::binary);
      std::string text2((std::istreambuf_iterator<char>(is2)), {});
      for (auto& l : recapLines(wholeLines(text2))) listed.push_back(l);
      // With nothing missing the next start posts, onto its file, until it is killed.
      entries.clear(), runOf.clear();
      for (auto& r : in.records("IVJCJRNL"))
        if (getI32(r, 24) != 0) entries.push_back(readEntry(r)), runOf.push_back(r.substr(8, 6));
      checkWholeOrPending(in, n, original, nullptr);
    }
    // Each line so far on exactly one recap, in the entries' order.
    ASSERT_LE(listed.size(), entries.size());
    for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i], entries[i].line) << i;
    PostBlock blk = in.block();
    ScriptUi next;
    next.time = "11000000";
    MATXFER(blk, next, drivePeek);
    const size_t missing = entries.size() - listed.size();
    auto lines = recapLines(next.recap);
    if (missing == 0) {
      for (const std::string& said : next.said)
        EXPECT_EQ(said.find("NOT ON THE RECAP"), std::string::npos) << said;
    } else {
      const std::string t = runOf[listed.size()];
      EXPECT_EQ(next.said[0], std::to_string(missing) + " NOT ON THE RECAP OF 12/22/26 " +
                                  t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2) +
                                  " ST1")
          << m;
      ASSERT_GE(lines.size(), missing);
      for (size_t i = 0; i < missing; ++i)
        EXPECT_EQ(lines[i], entries[listed.size() + i].line) << i;
    }
    EXPECT_TRUE(in.records("IVJC").empty());
    if (HasFailure()) break;
  }
  EXPECT_GT(cutShort, 0) << "no run was killed before its end";
  if (sqlite && campaignTrials() >= 4) {
    EXPECT_GT(powerCuts, 0) << "no power cut came before the run's end";
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, PostStations,
                         ::testing::Values(rectest::Backend::Sqlite, rectest::Backend::Postgres),
                         rectest::backendName);
INSTANTIATE_TEST_SUITE_P(Backends, PostCrash,
                         ::testing::Values(rectest::Backend::Sqlite, rectest::Backend::Postgres),
                         rectest::backendName);

// A run with its recap in a file, and what the journal and the file hold afterwards.
struct FileRun {
  Install in;
  int n;
  std::vector<std::string> original;
  std::string file;
  explicit FileRun(int count) : n(count) {
    seed(in, n);
    original = in.records("IVJC");
    file = in.dir + "/ACCT/WORK/CRASH.OUT";
  }
  // Every transaction pending or posted once; every entry's line in the file, in order.
  void check(bool allListed) {
    std::set<std::string> posted;
    checkWholeOrPending(in, n, original, &posted);
    std::vector<JournalEntry> entries;
    std::vector<JournalRun> runs;
    for (auto& r : in.records("IVJCJRNL")) {
      if (getI32(r, 24))
        entries.push_back(readEntry(r));
      else
        runs.push_back(readRunRecord(r));
    }
    EXPECT_EQ(entries.size(), posted.size());
    std::ifstream is(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(is)), {});
    auto lines = recapLines(text);
    std::vector<std::string> want;
    for (auto& e : entries) want.push_back(e.line);
    if (allListed) {
      EXPECT_EQ(lines, want);
    }
    ASSERT_EQ(runs.size(), entries.empty() ? 0u : 1u);
    if (!runs.empty()) {
      EXPECT_EQ(runs[0].complete, allListed);
    }
  }
};

TEST(PostSignals, AHangupEndsTheRunBetweenGroupsWithEveryLineListed) {
  FileRun r(1000);
  pid_t pid = child([&] {
    deferStopSignals();
    // The hangup comes while the hundredth transaction is posted, however fast the run goes.
    struct HangupUi : CrashUi {
      bool stopping() override { return stopRequested(); }
      void showItem(std::string_view item) override {
        CrashUi::showItem(item);
        if (items == 100) kill(getpid(), SIGHUP);
      }
    } ui;
    ui.file = r.file;
    PostBlock blk = r.in.block();
    return MATXFER(blk, ui, drivePeek).empty() ? 0 : 5;
  });
  EXPECT_EQ(exitCode(pid), 0);  // ended by itself, nothing started after it
  EXPECT_FALSE(r.in.records("IVJC").empty());
  r.check(true);
}

TEST(PostLimits, AFileSizeLimitEndsTheRunThroughTheErrorDisplayNotASignal) {
  FileRun r(1000);
  uintmax_t biggest = 0;
  for (auto& e : std::filesystem::directory_iterator(r.in.dir + "/ACCT/CO1"))
    if (e.is_regular_file()) biggest = std::max(biggest, e.file_size());
  std::string said = r.in.dir + "/said";
  pid_t pid = child([&] {
    rlimit lim{biggest + 256 * 1024, biggest + 256 * 1024};
    setrlimit(RLIMIT_FSIZE, &lim);
    CrashUi ui;
    ui.file = r.file;
    PostBlock blk = r.in.block();
    MATXFER(blk, ui, drivePeek);
    std::ofstream out(said);
    for (auto& s : ui.said) out << s << "\n";
    return 0;
  });
  EXPECT_EQ(exitCode(pid), 0);
  std::ifstream is(said);
  std::string text((std::istreambuf_iterator<char>(is)), {});
  EXPECT_TRUE(text.find("FATAL 18") != std::string::npos ||
              text.find("FATAL 2 ") != std::string::npos)
      << text;
  EXPECT_FALSE(r.in.records("IVJC").empty());
  r.check(true);
}

}  // namespace
}  // namespace orv
