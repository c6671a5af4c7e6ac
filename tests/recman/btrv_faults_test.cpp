// Disk faults under the record manager: writes and syncs that fail give status 2 (18 for a full
// disk), and the files keep every transaction whole or without it.
#include <sqlite3.h>

#include "base/bytes.h"
#include "tests/recman/rectest.h"

namespace orv {
namespace {

using namespace rectest;
using enum Op;

// A file layer over SQLite's own that fails the n-th write or sync from now on request.
namespace faults {

int writesLeft = -1, syncsLeft = -1;  // -1: no fault
int writeFault = SQLITE_IOERR_WRITE;  // what a failed write says
sqlite3_vfs* real = nullptr;
sqlite3_vfs vfs;
sqlite3_io_methods io;

struct File {
  sqlite3_file base;
  sqlite3_file* inner;
};

sqlite3_file* inner(sqlite3_file* f) {
  return reinterpret_cast<File*>(f)->inner;
}

bool trip(int& left) {
  return left >= 0 && left-- == 0;
}

int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
  File* ff = reinterpret_cast<File*>(f);
  ff->inner = reinterpret_cast<sqlite3_file*>(ff + 1);
  int rc = real->xOpen(real, name, ff->inner, flags, out);
  ff->base.pMethods = ff->inner->pMethods ? &io : nullptr;
  return rc;
}

void install() {
  if (real) return;
  real = sqlite3_vfs_find(nullptr);
  vfs = *real;
  vfs.zName = "faults";
  vfs.szOsFile = int(sizeof(File)) + real->szOsFile;
  vfs.xOpen = open;
  vfs.xDelete = [](sqlite3_vfs*, const char* n, int sync) { return real->xDelete(real, n, sync); };
  vfs.xAccess = [](sqlite3_vfs*, const char* n, int fl, int* r) {
    return real->xAccess(real, n, fl, r);
  };
  vfs.xFullPathname = [](sqlite3_vfs*, const char* n, int size, char* out) {
    return real->xFullPathname(real, n, size, out);
  };
  io.iVersion = 1;
  io.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
  io.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return inner(f)->pMethods->xRead(inner(f), b, n, o);
  };
  io.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    if (trip(writesLeft)) return writeFault;
    return inner(f)->pMethods->xWrite(inner(f), b, n, o);
  };
  io.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
    return inner(f)->pMethods->xTruncate(inner(f), n);
  };
  io.xSync = [](sqlite3_file* f, int fl) {
    if (trip(syncsLeft)) return SQLITE_IOERR_FSYNC;
    return inner(f)->pMethods->xSync(inner(f), fl);
  };
  io.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
    return inner(f)->pMethods->xFileSize(inner(f), n);
  };
  io.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
  io.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
  io.xCheckReservedLock = [](sqlite3_file* f, int* r) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), r);
  };
  io.xFileControl = [](sqlite3_file* f, int op, void* a) {
    return inner(f)->pMethods->xFileControl(inner(f), op, a);
  };
  io.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
  io.xDeviceCharacteristics = [](sqlite3_file* f) {
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
  };
  sqlite3_vfs_register(&vfs, 1);
}

}  // namespace faults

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

TEST_F(Faults, ASyncFailingAnywhereInACommitLeavesTheTransactionWholeOrAbsent) {
  // A commit over two files syncs a dozen times; fail each one in turn.
  for (int n = 0; n < 16; ++n) {
    int id = 100 + n;
    ASSERT_EQ(bt(BeginTransaction), Status::Ok) << n;
    ASSERT_EQ(insert(1, id), Status::Ok) << n;
    ASSERT_EQ(insert(2, id), Status::Ok) << n;
    faults::syncsLeft = n;
    Status st = bt(EndTransaction);
    bool tripped = faults::syncsLeft < 0;
    faults::syncsLeft = -1;
    EXPECT_EQ(st, tripped ? Status::IoError : Status::Ok) << n;
    reopen();
    EXPECT_EQ(has(1, id), has(2, id)) << "sync " << n << " split the transaction";
    if (st == Status::Ok) {
      EXPECT_TRUE(has(1, id)) << n;
    }
  }
}

}  // namespace
}  // namespace orv
