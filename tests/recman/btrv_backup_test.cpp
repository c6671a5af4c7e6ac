// Backups taken while a station moves amounts between files of two directories: every copy
// holds whole transactions, and comes back as it was taken.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "base/bytes.h"
#include "recman/backup.h"
#include "tests/recman/rectest.h"

namespace orv {
namespace {

using namespace rectest;
using enum Op;

constexpr int RL = CounterLength;
constexpr auto& rec = counterRecord;

// The amount of account id of the file open as file number f.
int amount(int f, int id) {
  std::string k = rec(id, 0).substr(0, 4), d(RL, ' ');
  return bt(GetEqual, f, k, d) == Status::Ok ? getI32(d, 4) : -1;
}

struct Backup : ::testing::TestWithParam<Backend> {};

TEST_P(Backup, CopiesTakenWhileStationsWorkHoldWholeTransactions) {
  const Backend backend = GetParam();
  ORV_NEED_BACKEND(backend);
  const std::string url = backend == Backend::Postgres ? testServer() : "";
  useStation("backup", backend);
  ScratchDir dir;
  std::filesystem::create_directories(dir / "A");
  std::filesystem::create_directories(dir / "B");
  const std::string files[2] = {dir / "A/ACC", dir / "B/ACC"};
  RecDef def;
  def.reclen = RL;
  def.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  for (int f = 0; f < 2; ++f) {
    ASSERT_EQ(create(files[f], def), Status::Ok);
    ASSERT_EQ(open(f + 1, files[f]), Status::Ok);
    std::string k(30, ' '), d = rec(1, 1000);
    ASSERT_EQ(bt(Insert, f + 1, k, d), Status::Ok);
  }
  ASSERT_EQ(bt(Stop), Status::Ok);
  // A station moves one from A to B in each transaction, until it is stopped.
  pid_t pid = fork();
  if (pid == 0) {
    useStation("mover", backend);
    if (open(1, files[0]) != Status::Ok || open(2, files[1]) != Status::Ok) _exit(1);
    for (;;) {
      if (bt(BeginTransaction) != Status::Ok) continue;
      int a = amount(1, 1), b = amount(2, 1);
      std::string k(30, ' '), da = rec(1, a - 1), db = rec(1, b + 1);
      if (bt(Update, 1, k, da) != Status::Ok || bt(Update, 2, k, db) != Status::Ok) {
        (void)bt(AbortTransaction);
        continue;
      }
      (void)bt(EndTransaction);
    }
  }
  std::set<int> seen;
  for (int n = 0; n < 5; ++n) {
    usleep(30000);
    std::string file = dir / ("copy" + std::to_string(n));
    std::vector<std::string> copied, restored;
    ASSERT_EQ(backupDirectories(url, dir.path, {dir / "A", dir / "B", dir.path}, file, copied), "");
    EXPECT_EQ(copied.size(), 2u);
    std::string into = dir / ("restored" + std::to_string(n));
    ASSERT_EQ(restoreDirectories(file, url, into, restored), "");
    EXPECT_EQ(restored.size(), 2u);
    ASSERT_EQ(open(1, into + "/A/ACC"), Status::Ok);
    ASSERT_EQ(open(2, into + "/B/ACC"), Status::Ok);
    int a = amount(1, 1), b = amount(2, 1);
    EXPECT_EQ(a + b, 2000) << "copy " << n << ": " << a << " and " << b;
    seen.insert(a);
    ASSERT_EQ(bt(Stop), Status::Ok);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_GT(seen.size(), 1u) << "the station never got on between the copies";
  std::vector<std::string> none;
  std::ofstream(dir / "notes") << "not a backup\n";
  EXPECT_NE(restoreDirectories(dir / "notes", url, dir / "x", none), "") << "not a backup";
  // A backup goes back into a place of its own kind only.
  EXPECT_NE(
      restoreDirectories(dir / "copy0", url.empty() ? "host=/nonexistent" : "", dir / "y", none),
      "");
}

INSTANTIATE_TEST_SUITE_P(Backends, Backup, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

}  // namespace
}  // namespace orv
