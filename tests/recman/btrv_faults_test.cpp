// Disk faults under the record manager: writes and syncs that fail give status 2 (18 for a full
// disk), and the files keep every transaction whole or without it.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/bytes.h"
#include "tests/recman/faultvfs.h"
#include "tests/recman/rectest.h"

namespace orv {
namespace {

using namespace rectest;
using enum Op;

namespace faults = faultvfs;

constexpr int RL = 8;

std::string rec(int id) {
  std::string r(RL, 'r');
  putI32(r, 0, id);
  return r;
}

class Faults : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string one = dir / "ONE.DAT", two = dir / "TWO.DAT";

  void SetUp() override {
    faults::install();
    useStation("faults");
    RecDef s;
    s.reclen = RL;
    s.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
    ASSERT_EQ(create(one, s), Status::Ok);
    ASSERT_EQ(create(two, s), Status::Ok);
    reopen();
  }
  void TearDown() override { faults::writesLeft = faults::syncsLeft = -1; }
  void reopen() {
    (void)bt(Stop);
    ASSERT_EQ(open(1, one), Status::Ok);
    ASSERT_EQ(open(2, two), Status::Ok);
  }
  bool has(int file, int id) {
    std::string k = rec(id).substr(0, 4), d(RL, ' ');
    return bt(GetEqual, file, k, d) == Status::Ok;
  }
  Status insert(int file, int id) {
    std::string k(30, ' '), d = rec(id);
    return bt(Insert, file, k, d);
  }
};

TEST_F(Faults, FailedWriteGivesItsStatusAndChangesNothing) {
  // A write error is 2, a full disk 18.
  const std::pair<int, Status> cases[] = {{SQLITE_IOERR_WRITE, Status::IoError},
                                          {SQLITE_FULL, Status::DiskFull}};
  int id = 1;
  for (auto [fault, status] : cases) {
    ASSERT_EQ(insert(1, id), Status::Ok);
    faults::writeFault = fault;
    faults::writesLeft = 0;
    EXPECT_EQ(insert(1, id + 1), status) << fault;
    faults::writesLeft = -1;
    faults::writeFault = SQLITE_IOERR_WRITE;
    reopen();
    EXPECT_TRUE(has(1, id));
    EXPECT_FALSE(has(1, id + 1)) << fault;
    EXPECT_EQ(insert(1, id + 1), Status::Ok);
    id += 2;
  }
}

// A commit over two files, in one directory's database or in two (with a super-journal),
// syncs several times; each one fails in turn. The transaction is whole or absent every time,
// and the faults did fire: every commit fails until one syncs fewer times than the fault waits.
TEST(SyncFaults, ASyncFailingAnywhereInACommitLeavesTheTransactionWholeOrAbsent) {
  faults::install();
  int failedIn[2] = {0, 0};
  for (bool twoDirs : {false, true}) {
    SCOPED_TRACE(twoDirs ? "two directories" : "one directory");
    useStation("syncfaults");
    ScratchDir dir;
    std::filesystem::create_directories(dir / "A");
    std::filesystem::create_directories(dir / "B");
    const std::string one = dir / "A/ONE.DAT", two = dir / (twoDirs ? "B/TWO.DAT" : "A/TWO.DAT");
    RecDef s;
    s.reclen = RL;
    s.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
    ASSERT_EQ(create(one, s), Status::Ok);
    ASSERT_EQ(create(two, s), Status::Ok);
    auto reopen = [&] {
      (void)bt(Stop);
      ASSERT_EQ(open(1, one), Status::Ok);
      ASSERT_EQ(open(2, two), Status::Ok);
    };
    auto has = [&](int file, int id) {
      std::string k = rec(id).substr(0, 4), d(RL, ' ');
      return bt(GetEqual, file, k, d) == Status::Ok;
    };
    reopen();
    int failed = 0, committed = 0;
    const int before = faults::syncsFailed;
    for (int n = 0; n < 40 && committed == 0; ++n) {
      int id = 100 + n;
      std::string k(30, ' '), d = rec(id);
      ASSERT_EQ(bt(BeginTransaction), Status::Ok) << n;
      ASSERT_EQ(bt(Insert, 1, k, d), Status::Ok) << n;
      ASSERT_EQ(bt(Insert, 2, k, d = rec(id)), Status::Ok) << n;
      faults::syncsLeft = n;
      Status st = bt(EndTransaction);
      const bool tripped = faults::syncsLeft < 0;
      faults::syncsLeft = -1;
      EXPECT_EQ(st, tripped ? Status::IoError : Status::Ok) << n;
      failed += tripped, committed += !tripped;
      reopen();
      EXPECT_EQ(has(1, id), has(2, id)) << "sync " << n << " split the transaction";
      if (st == Status::Ok) {
        EXPECT_TRUE(has(1, id)) << n;
      }
    }
    EXPECT_EQ(faults::syncsFailed - before, failed);
    EXPECT_GT(failed, 0) << "no sync failed: is the layer under the files?";
    EXPECT_EQ(committed, 1) << "some commit should sync fewer times than the faults wait for";
    failedIn[twoDirs] = failed;
    (void)bt(Stop);
  }
  // Two directories' commit syncs a super-journal and both journals besides.
  EXPECT_GT(failedIn[1], failedIn[0]);
}

// Power cuts: a station moves amounts between accounts in two directories, one transaction
// at a time, until the power goes at a write chosen at random (every write since a file's
// last sync is lost). After the restart the amounts add up, every transaction is in both
// directories or in neither, and those committed before the cut are all there.
TEST(PowerCut, EveryCommittedTransactionStaysWholeAndNoOtherIsThere) {
  constexpr int accounts = 20, start = 1000;
  int cuts = 0;
  for (long cutAt : {3L, 17L, 40L, 90L, 150L, 260L, 400L, 700L}) {
    SCOPED_TRACE("power cut at write " + std::to_string(cutAt));
    useStation("powercut");
    ScratchDir dir;
    std::filesystem::create_directories(dir / "A");
    std::filesystem::create_directories(dir / "B");
    RecDef s;
    s.reclen = RL;
    s.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
    const std::string a = dir / "A/ACC", b = dir / "B/ACC";
    for (const std::string& f : {a, b}) {
      ASSERT_EQ(create(f, s), Status::Ok);
      ASSERT_EQ(open(1, f), Status::Ok);
      for (int id = 1; id <= accounts; ++id) {
        std::string k(30, ' '), d = rec(id);
        putI32(d, 4, start);
        ASSERT_EQ(bt(Insert, 1, k, d), Status::Ok);
      }
      ASSERT_EQ(bt(Stop), Status::Ok);
    }
    // The mover says on a pipe how many transactions it has committed.
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(done[0]);
      faults::install();
      faults::cutAt = cutAt;
      if (open(1, a) != Status::Ok || open(2, b) != Status::Ok) _exit(1);
      for (int n = 1; n <= 200; ++n) {
        const int id = 1 + n % accounts;
        std::string k = rec(id).substr(0, 4), da(RL, ' '), db(RL, ' ');
        if (bt(BeginTransaction) != Status::Ok || bt(GetEqual, 1, k, da) != Status::Ok ||
            bt(GetEqual, 2, k, db) != Status::Ok)
          _exit(2);
        putI32(da, 4, getI32(da, 4) - n), putI32(db, 4, getI32(db, 4) + n);
        if (bt(Update, 1, k, da) != Status::Ok || bt(Update, 2, k, db) != Status::Ok ||
            bt(EndTransaction) != Status::Ok)
          _exit(3);
        if (write(done[1], &n, sizeof n) != sizeof n) _exit(4);
      }
      _exit(0);
    }
    close(done[1]);
    int committed = 0;
    for (int n; read(done[0], &n, sizeof n) == sizeof n;) committed = n;
    close(done[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_TRUE(WEXITSTATUS(status) == faults::kPowerCut || WEXITSTATUS(status) == 0)
        << WEXITSTATUS(status);
    cuts += WEXITSTATUS(status) == faults::kPowerCut;

    // The restart: the next opener plays back what the cut left.
    ASSERT_EQ(open(1, a), Status::Ok);
    ASSERT_EQ(open(2, b), Status::Ok);
    long sum = 0, moved = 0;
    for (int id = 1; id <= accounts; ++id) {
      std::string k = rec(id).substr(0, 4), da(RL, ' '), db(RL, ' ');
      ASSERT_EQ(bt(GetEqual, 1, k, da), Status::Ok);
      ASSERT_EQ(bt(GetEqual, 2, k, db), Status::Ok);
      sum += getI32(da, 4) + getI32(db, 4);
      moved += getI32(db, 4) - start;
    }
    EXPECT_EQ(sum, 2L * accounts * start) << "a transaction is in one directory only";
    // Committed transactions 1..committed moved 1 + 2 + ... ; the one under way at the cut
    // may be there too (its commit reached the disk before the word of it reached the pipe).
    const long least = long(committed) * (committed + 1) / 2;
    const long most = least + committed + 1;
    EXPECT_TRUE(moved == least || moved == most) << moved << " moved, " << committed << " committed";
    ASSERT_EQ(bt(Stop), Status::Ok);
  }
  EXPECT_GT(cuts, 4) << "the power cuts came after the mover's end";
}

}  // namespace
}  // namespace orv
