// Two stations at once: record locks, busy files and lost updates, each station a process.
#include <chrono>
#include <optional>
#include <thread>

#include "base/bytes.h"
#include "tests/recman/peer.h"
#include "tests/recman/rectest.h"

namespace orv {
namespace {

using namespace rectest;
using enum Op;
using Clock = std::chrono::steady_clock;

constexpr int RL = CounterLength;
constexpr auto& rec = counterRecord;
std::string key(int id) {
  return rec(id, 0).substr(0, 4) + std::string(26, ' ');
}
std::string blank() {
  return std::string(RL, ' ');
}

class Procs : public ::testing::TestWithParam<Backend> {
 protected:
  ScratchDir dir;
  std::string path = dir / "COUNT.DAT";

  void SetUp() override {
    ORV_NEED_BACKEND(GetParam());
    signal(SIGPIPE, SIG_IGN);
    makeFile(path);
  }
  // A file of counters 1 to 3 at p. The stations are processes of their own; this one lets go
  // of everything after.
  void makeFile(const std::string& p) {
    useStation("setup", GetParam());
    RecDef s;
    s.reclen = RL;
    s.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
    ASSERT_EQ(create(p, s), Status::Ok);
    ASSERT_EQ(open(1, p), Status::Ok);
    for (int id = 1; id <= 3; ++id) {
      std::string k(30, ' '), d = rec(id, 0);
      ASSERT_EQ(bt(Insert, 1, k, d), Status::Ok);
    }
    ASSERT_EQ(bt(Stop), Status::Ok);
  }
  // A station of its own, on the backend of the test.
  Peer peer(const std::string& station, PeerTask task = nullptr) {
    return Peer(station, std::move(task), GetParam());
  }
  Status openIn(Peer& p) { return p.call(Open, 1, path + '\0', std::string(1, '\0')).status; }
  Status read(Peer& p, OpCode op, int id) { return p.call(op, 1, key(id), blank()).status; }
  Status write(Peer& p, Op op, int id, int value) {
    return p.call(op, 1, std::string(30, ' '), rec(id, value)).status;
  }
  int value(Peer& p, int id) {
    Reply r = p.call(GetEqual, 1, key(id), blank());
    return r.status == Status::Ok ? getI32(r.data, 4) : -statusNumber(r.status);
  }
  // The record a read of p gives: its id and value, or minus the status.
  std::pair<int, int> got(Peer& p, OpCode op, int id = 0) {
    Reply r = p.call(op, 1, key(id), blank());
    if (r.status != Status::Ok) return std::pair(-statusNumber(r.status), 0);
    return std::pair(getI32(r.data, 0), getI32(r.data, 4));
  }
  // Both open the file, b adds records 10, 20 .. 400 and a reads 10 to 100 in turn.
  void walkedTo100(Peer& a, Peer& b) {
    ASSERT_EQ(openIn(a), Status::Ok);
    ASSERT_EQ(openIn(b), Status::Ok);
    for (int id = 10; id <= 400; id += 10) ASSERT_EQ(write(b, Insert, id, 0), Status::Ok);
    ASSERT_EQ(got(a, GetEqual, 10), std::pair(10, 0));
    for (int id = 20; id <= 100; id += 10) ASSERT_EQ(got(a, GetNext), std::pair(id, 0));
  }
};

TEST_P(Procs, NoWaitLockGives84AndGoesWithTheNextLockAndTheProcess) {
  Peer a = peer("A"), b = peer("B");
  ASSERT_EQ(openIn(a), Status::Ok);
  ASSERT_EQ(openIn(b), Status::Ok);
  ASSERT_EQ(read(a, withLock(GetEqual, Lock::SingleNoWait), 1), Status::Ok);

  auto t0 = Clock::now();
  EXPECT_EQ(read(b, withLock(GetEqual, Lock::SingleNoWait), 1), Status::RecordLocked);
  EXPECT_EQ(read(b, withLock(GetFirst, Lock::MultiNoWait), 1), Status::RecordLocked);
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1)) << "a no-wait lock answers at once";
  // A read without a lock is not held up, but Update and Delete of the record are refused.
  ASSERT_EQ(read(b, GetEqual, 1), Status::Ok);
  EXPECT_EQ(write(b, Update, 1, 7), Status::RecordLocked);
  EXPECT_EQ(b.call(Delete, 1, key(1), blank()).status, Status::RecordLocked);
  EXPECT_EQ(value(b, 1), 0);

  // A's next single lock lets the first record go.
  ASSERT_EQ(read(a, withLock(GetNext, Lock::SingleNoWait), 2), Status::Ok);
  EXPECT_EQ(read(b, withLock(GetEqual, Lock::SingleNoWait), 1), Status::Ok);
  EXPECT_EQ(read(b, withLock(GetEqual, Lock::SingleNoWait), 2), Status::RecordLocked);
  // A refused Get Next leaves the position where it was, so trying again gets that record;
  // a wait lock gets it once its holder lets go, here by ending.
  ASSERT_EQ(read(b, GetEqual, 1), Status::Ok);
  EXPECT_EQ(b.call(withLock(GetNext, Lock::SingleNoWait), 1, key(1), blank()).status,
            Status::RecordLocked);
  b.send(withLock(GetNext, Lock::SingleWait), 1, key(1), blank());
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  a.kill();
  Reply r = b.receive();
  EXPECT_EQ(r.status, Status::Ok);
  EXPECT_EQ(getI32(r.data, 0), 2);
}

TEST_P(Procs, WhatReleasesASingleLock) {
  Peer a = peer("A"), b = peer("B");
  ASSERT_EQ(openIn(a), Status::Ok);
  ASSERT_EQ(openIn(b), Status::Ok);
  struct Case {
    const char* what;
    std::function<Status()> release;
  } cases[] = {
      {"Unlock", [&] { return a.call(Unlock, 1, key(1), blank()).status; }},
      {"Update", [&] { return write(a, Update, 1, 5); }},
      {"Close",
       [&] {
         Status st = a.call(Close, 1, "", "").status;
         return st != Status::Ok ? st : openIn(a);
       }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(read(a, withLock(GetEqual, Lock::SingleNoWait), 1), Status::Ok) << c.what;
    // A plain read does not release it.
    ASSERT_EQ(read(a, GetEqual, 2), Status::Ok) << c.what;
    EXPECT_EQ(read(b, withLock(GetEqual, Lock::SingleNoWait), 1), Status::RecordLocked) << c.what;
    ASSERT_EQ(read(a, GetEqual, 1), Status::Ok) << c.what;
    ASSERT_EQ(c.release(), Status::Ok) << c.what;
    EXPECT_EQ(read(b, withLock(GetEqual, Lock::SingleNoWait), 1), Status::Ok) << c.what;
    ASSERT_EQ(b.call(Unlock, 1, key(1), blank()).status, Status::Ok);
  }
  EXPECT_EQ(value(b, 1), 5);
}

TEST_P(Procs, ARecordChangedSinceItWasReadGives80) {
  Peer a = peer("A"), b = peer("B");
  ASSERT_EQ(openIn(a), Status::Ok);
  ASSERT_EQ(openIn(b), Status::Ok);
  ASSERT_EQ(read(a, GetEqual, 3), Status::Ok);
  ASSERT_EQ(read(b, GetEqual, 3), Status::Ok);
  ASSERT_EQ(write(b, Update, 3, 1), Status::Ok);
  EXPECT_EQ(write(a, Update, 3, 2), Status::Conflict);
  EXPECT_EQ(a.call(Delete, 1, key(3), blank()).status, Status::Conflict);
  EXPECT_EQ(value(a, 3), 1);
  // Read again, the record can be changed.
  EXPECT_EQ(write(a, Update, 3, 2), Status::Ok);
  EXPECT_EQ(value(b, 3), 2);
}

TEST_P(Procs, MultipleLocksPileUpAndOutliveUpdate) {
  Peer a = peer("A"), b = peer("B");
  ASSERT_EQ(openIn(a), Status::Ok);
  ASSERT_EQ(openIn(b), Status::Ok);
  ASSERT_EQ(read(a, withLock(GetEqual, Lock::MultiNoWait), 1), Status::Ok);
  ASSERT_EQ(read(a, withLock(GetEqual, Lock::MultiNoWait), 2), Status::Ok);
  EXPECT_EQ(read(a, withLock(GetEqual, Lock::SingleNoWait), 3), Status::LockTypeMixed);
  ASSERT_EQ(write(a, Update, 2, 9), Status::Ok);
  Peer c = peer("C");
  ASSERT_EQ(openIn(c), Status::Ok);
  EXPECT_EQ(read(c, withLock(GetEqual, Lock::SingleNoWait), 3), Status::Ok)
      << "a lock refused as of the other kind holds nothing";
  EXPECT_EQ(read(b, withLock(GetEqual, Lock::SingleNoWait), 1), Status::RecordLocked);
  EXPECT_EQ(read(b, withLock(GetEqual, Lock::SingleNoWait), 2), Status::RecordLocked);
  ASSERT_EQ(a.call(Unlock, 1, key(1), blank(), -2).status, Status::Ok);
  EXPECT_EQ(read(b, withLock(GetEqual, Lock::MultiNoWait), 1), Status::Ok);
  EXPECT_EQ(read(b, withLock(GetEqual, Lock::MultiNoWait), 2), Status::Ok);
}

TEST_P(Procs, AFileInAnotherStationsTransactionGives85) {
  Peer a = peer("A"), b = peer("B");
  ASSERT_EQ(openIn(a), Status::Ok);
  ASSERT_EQ(openIn(b), Status::Ok);
  ASSERT_EQ(a.call(BeginTransaction, 0, "", "").status, Status::Ok);
  ASSERT_EQ(read(a, withLock(GetEqual, Lock::SingleNoWait), 1), Status::Ok);
  ASSERT_EQ(write(a, Update, 1, 11), Status::Ok);
  ASSERT_EQ(write(a, Insert, 4, 0), Status::Ok);

  auto t0 = Clock::now();
  EXPECT_EQ(write(b, Insert, 5, 0), Status::FileLocked);
  EXPECT_EQ(b.call(BeginTransaction, 0, "", "").status, Status::FileLocked);
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(6)) << "busy is a status, not a hang";
  // Readers see the file as it was, but a locked read, which comes before a change, waits
  // for the end of the transaction that wrote the file (85 after a while).
  EXPECT_EQ(value(b, 1), 0);
  EXPECT_EQ(value(b, 4), -statusNumber(Status::KeyNotFound));
  EXPECT_EQ(read(b, withLock(GetEqual, Lock::SingleNoWait), 2), Status::FileLocked);

  ASSERT_EQ(a.call(EndTransaction, 0, "", "").status, Status::Ok);
  EXPECT_EQ(read(b, withLock(GetEqual, Lock::SingleNoWait), 1), Status::Ok);
  EXPECT_EQ(value(b, 1), 11);
  EXPECT_EQ(value(b, 4), 0);
  EXPECT_EQ(write(b, Insert, 5, 0), Status::Ok);
}

// Inside a transaction a record another station held before the file was claimed still gives
// 84; once the file is claimed, no lock elsewhere is kept, so the transaction's updates go.
TEST_P(Procs, InATransactionARecordHeldElsewhereGives84) {
  Peer a = peer("A"), b = peer("B");
  ASSERT_EQ(openIn(a), Status::Ok);
  ASSERT_EQ(openIn(b), Status::Ok);
  ASSERT_EQ(read(b, withLock(GetEqual, Lock::SingleNoWait), 1), Status::Ok);
  ASSERT_EQ(a.call(BeginTransaction, 0, "", "").status, Status::Ok);
  ASSERT_EQ(read(a, GetEqual, 2), Status::Ok);
  ASSERT_EQ(write(a, Update, 2, 3), Status::Ok);
  ASSERT_EQ(read(a, GetEqual, 1), Status::Ok);
  EXPECT_EQ(write(a, Update, 1, 3), Status::RecordLocked);
  EXPECT_EQ(a.call(Delete, 1, key(1), blank()).status, Status::RecordLocked);
  ASSERT_EQ(a.call(EndTransaction, 0, "", "").status, Status::Ok);
  ASSERT_EQ(b.call(Unlock, 1, key(1), blank()).status, Status::Ok);

  ASSERT_EQ(a.call(BeginTransaction, 0, "", "").status, Status::Ok);
  ASSERT_EQ(read(a, GetEqual, 2), Status::Ok);
  ASSERT_EQ(write(a, Update, 2, 4), Status::Ok);
  EXPECT_EQ(read(b, withLock(GetEqual, Lock::SingleNoWait), 1), Status::FileLocked);
  ASSERT_EQ(read(a, GetEqual, 1), Status::Ok);
  EXPECT_EQ(write(a, Update, 1, 4), Status::Ok);
  ASSERT_EQ(a.call(EndTransaction, 0, "", "").status, Status::Ok);
  EXPECT_EQ(read(b, withLock(GetEqual, Lock::SingleNoWait), 1), Status::Ok);
  EXPECT_EQ(value(b, 1), 4);
  EXPECT_EQ(value(b, 2), 4);
}

// Locked reads handed ahead give what the reads give without: a lock refused ahead is asked
// again at the read, a write of the file between makes the read look again, and a read that
// never comes lets its lock go with the transaction. They go with another read's trip.
TEST_P(Procs, ReadsHandedAheadGiveWhatTheReadsGive) {
  const std::string other = dir / "OTHER.DAT";
  makeFile(other);
  Peer a = peer("A"), b = peer("B");
  for (Peer* p : {&a, &b}) {
    ASSERT_EQ(openIn(*p), Status::Ok);
    ASSERT_EQ(p->call(Open, 2, other + '\0', std::string(1, '\0')).status, Status::Ok);
  }
  const OpCode locked = withLock(GetEqual, Lock::SingleNoWait);
  auto ahead = [&](int file, int id) { a.call(Peer::Ahead, file, key(id), "", locked.word()); };
  auto readIn = [&](Peer& p, int file, int id) { return p.call(locked, file, key(id), blank()); };

  ASSERT_EQ(readIn(b, 2, 2).status, Status::Ok);
  ASSERT_EQ(a.call(BeginTransaction, 0, "", "").status, Status::Ok);
  ahead(2, 2);
  ahead(2, 1);  // the later of two on one file counts
  ahead(1, 2);
  EXPECT_EQ(readIn(a, 1, 3).status, Status::Ok);
  EXPECT_EQ(readIn(a, 2, 1).data, rec(1, 0));
  ahead(2, 2);
  EXPECT_EQ(readIn(a, 1, 1).data, rec(1, 0));
  ASSERT_EQ(b.call(Unlock, 2, key(2), blank()).status, Status::Ok);
  EXPECT_EQ(readIn(a, 2, 2).status, Status::Ok);

  ahead(1, 5);
  EXPECT_EQ(readIn(a, 2, 3).status, Status::Ok);
  ASSERT_EQ(write(a, Insert, 5, 7), Status::Ok);
  Reply five = readIn(a, 1, 5);
  ASSERT_EQ(five.status, Status::Ok);
  EXPECT_EQ(five.data, rec(5, 7));
  ahead(1, 6);
  EXPECT_EQ(readIn(a, 2, 1).status, Status::Ok);
  EXPECT_EQ(readIn(a, 1, 6).status, Status::KeyNotFound);

  ahead(1, 3);
  EXPECT_EQ(readIn(a, 2, 2).status, Status::Ok);
  ASSERT_EQ(a.call(EndTransaction, 0, "", "").status, Status::Ok);
  EXPECT_EQ(readIn(b, 1, 3).status, Status::Ok);
  EXPECT_EQ(readIn(b, 2, 2).status, Status::Ok);
}

// Each station adds 1 to one counter n times, as the posting does: locked read, then update,
// waiting out 84 and 85; inside a transaction when txn is set.
int increments(const std::string& path, int n, bool txn) {
  std::string k = path + '\0', d(1, '\0');
  Status st;
  BTRV(Open, st, k, 0, d, 1, 1);
  if (st != Status::Ok) return 100 + statusNumber(st);
  auto retry = [](Status s) { return s == Status::RecordLocked || s == Status::FileLocked; };
  for (int i = 0; i < n; ++i) {
    for (;;) {
      if (txn) {
        do BTRV(BeginTransaction, st, k, 0, d, 1, 1);
        while (retry(st));
        if (st != Status::Ok) return 110 + statusNumber(st);
      }
      std::string kb = key(1), data = blank();
      BTRV(withLock(GetEqual, Lock::SingleNoWait), st, kb, 0, data, 1, 1);
      if (st == Status::Ok) {
        putI32(data, 4, getI32(data, 4) + 1);
        BTRV(Update, st, kb, 0, data, 1, 1);
      }
      if (st == Status::Ok && txn) BTRV(EndTransaction, st, kb, 0, data, 1, 1);
      if (st == Status::Ok) break;
      if (txn) {
        Status ignored;
        BTRV(AbortTransaction, ignored, kb, 0, data, 1, 1);
      }
      if (!retry(st)) return 120 + statusNumber(st);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  return 0;
}

TEST_P(Procs, NoLostUpdate) {
  constexpr int N = 150;
  for (bool txn : {false, true}) {
    auto task = [&](int n) { return increments(path, n, txn); };
    {
      Peer a = peer("A", task), b = peer("B", task);
      a.startRun(N);
      b.startRun(N);
      EXPECT_EQ(a.receive().status, Status::Ok);
      EXPECT_EQ(b.receive().status, Status::Ok);
    }
    Peer c = peer("C");
    ASSERT_EQ(openIn(c), Status::Ok);
    EXPECT_EQ(value(c, 1), (txn ? 4 : 2) * N) << (txn ? "in transactions" : "without");
  }
}

// A station reading outside a transaction sees every commit another made before its read,
// whatever it read before: records it walks towards, records it reads again, records behind
// it, and a transaction's writes only once that transaction has ended.
TEST_P(Procs, AReadSeesEveryCommitMadeBeforeIt) {
  Peer a = peer("A"), b = peer("B");
  walkedTo100(a, b);
  auto change = [&](Op op, int id, int v) {
    if (op != Insert) {
      ASSERT_EQ(read(b, GetEqual, id), Status::Ok);
    }
    ASSERT_EQ(op == Delete ? b.call(Delete, 1, key(id), blank()).status : write(b, op, id, v),
              Status::Ok);
  };
  struct Case {
    const char* what;
    std::function<void()> between;
    OpCode read;
    int id;
    std::pair<int, int> want;
  };
  const Case cases[] = {
      {"the next record updated", [&] { change(Update, 110, 7); }, GetNext, 0, {110, 7}},
      {"the next record deleted", [&] { change(Delete, 120, 0); }, GetNext, 0, {130, 0}},
      {"a record inserted next", [&] { change(Insert, 135, 1); }, GetNext, 0, {135, 1}},
      {"a record read before updated", [&] { change(Update, 130, 2); }, GetEqual, 130, {130, 2}},
      {"a record inserted behind", [&] { change(Insert, 125, 3); }, GetPrevious, 0, {125, 3}},
      {"a record far ahead updated", [&] { change(Update, 390, 4); }, GetEqual, 390, {390, 4}},
      {"the last record deleted", [&] { change(Delete, 400, 0); }, GetLast, 0, {390, 4}},
      {"a transaction begun", [&] {
         ASSERT_EQ(b.call(BeginTransaction, 0, "", "").status, Status::Ok);
         change(Update, 200, 5);
       }, GetEqual, 200, {200, 0}},
      {"read again in it", [] {}, GetNext, 0, {210, 0}},
      {"the transaction ended", [&] {
         ASSERT_EQ(b.call(EndTransaction, 0, "", "").status, Status::Ok);
       }, GetPrevious, 0, {200, 5}},
  };
  for (const Case& c : cases) {
    c.between();
    EXPECT_EQ(got(a, c.read, c.id), c.want) << c.what;
  }
}

// A station holding its reads sees the file as it stood at one moment: what another station
// commits meanwhile shows after a refresh, after any other call of its own (a write, a locked
// read), and once the hold goes. On SQLite held reads see every commit, as plain reads do.
// The other station's writes are not held up by the hold.
TEST_P(Procs, HeldReadsSeeOneMomentUntilRefreshedOrLetGo) {
  // Run 1 holds the reads, 2 refreshes the hold, 0 lets it go.
  PeerTask task = [](int arg) {
    static std::optional<HeldReads> hold;
    if (arg == 1) hold.emplace();
    if (arg == 2) hold->refresh();
    if (arg == 0) hold.reset();
    return 0;
  };
  Peer a = peer("A", task), b = peer("B");
  walkedTo100(a, b);
  // The snapshot begins with the first read after the hold.
  ASSERT_EQ(a.run(1), 0);
  ASSERT_EQ(got(a, GetEqual, 100), std::pair(100, 0));
  auto change = [&](Peer& p, int id, int v) {
    ASSERT_EQ(read(p, GetEqual, id), Status::Ok);
    ASSERT_EQ(write(p, Update, id, v), Status::Ok);
  };
  struct Case {
    const char* what;
    std::function<void()> between;
    OpCode read;
    int id;
    std::pair<int, int> held, fresh;  // what a held read gives, and a read seeing every commit
  };
  const bool snapshots = GetParam() == Backend::Postgres;
  const Case cases[] = {
      {"the next record updated", [&] { change(b, 110, 7); }, GetNext, 0, {110, 0}, {110, 7}},
      {"a record inserted next", [&] { ASSERT_EQ(write(b, Insert, 115, 1), Status::Ok); }, GetNext,
       0, {120, 0}, {115, 1}},
      {"refreshed", [&] { ASSERT_EQ(a.run(2), 0); }, GetEqual, 110, {110, 7}, {110, 7}},
      {"then inserted behind", [&] { ASSERT_EQ(write(b, Insert, 105, 2), Status::Ok); },
       GetPrevious, 0, {100, 0}, {105, 2}},
      {"a record far ahead updated", [&] { change(b, 390, 4); }, GetEqual, 390, {390, 0}, {390, 4}},
      {"a write of its own", [&] { change(a, 300, 8); }, GetEqual, 390, {390, 4}, {390, 4}},
      {"then another's update", [&] { change(b, 200, 5); }, GetEqual, 200, {200, 0}, {200, 5}},
      {"a locked read", [&] {
         ASSERT_EQ(read(a, withLock(GetEqual, Lock::SingleNoWait), 210), Status::Ok);
       }, GetEqual, 200, {200, 5}, {200, 5}},
      {"a transaction under way elsewhere", [&] {
         ASSERT_EQ(b.call(BeginTransaction, 0, "", "").status, Status::Ok);
         change(b, 220, 6);
         ASSERT_EQ(a.run(2), 0);
       }, GetEqual, 220, {220, 0}, {220, 0}},
      {"that transaction ended", [&] {
         ASSERT_EQ(b.call(EndTransaction, 0, "", "").status, Status::Ok);
       }, GetEqual, 220, {220, 0}, {220, 6}},
      {"the hold let go", [&] { ASSERT_EQ(a.run(0), 0); }, GetEqual, 220, {220, 6}, {220, 6}},
      {"after it", [&] { change(b, 230, 9); }, GetEqual, 230, {230, 9}, {230, 9}},
  };
  for (const Case& c : cases) {
    c.between();
    EXPECT_EQ(got(a, c.read, c.id), snapshots ? c.held : c.fresh) << c.what;
  }
}

// A file another station creates over the one that a holding reader opened in its snapshot
// is read as it is now: the snapshot's catalog row names a table that is gone.
TEST_P(Procs, AHeldReadOfAFileCreatedOverElsewhereReadsTheNewFile) {
  if (GetParam() != Backend::Postgres) GTEST_SKIP() << "a snapshot's catalog is PostgreSQL's";
  PeerTask task = [](int) {
    static HeldReads hold;
    return 0;
  };
  Peer a = peer("A", task), b = peer("B");
  ASSERT_EQ(openIn(b), Status::Ok);
  ASSERT_EQ(write(b, Insert, 10, 1), Status::Ok);
  ASSERT_EQ(a.run(0), 0);
  ASSERT_EQ(openIn(a), Status::Ok);
  RecDef def;
  def.reclen = RL;
  def.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  ASSERT_EQ(b.call(Close, 1, "", "").status, Status::Ok);
  ASSERT_EQ(b.call(Create, 0, path + '\0', createBuffer(def)).status, Status::Ok);
  ASSERT_EQ(openIn(b), Status::Ok);
  ASSERT_EQ(write(b, Insert, 20, 2), Status::Ok);
  EXPECT_EQ(got(b, GetFirst), std::pair(20, 2));
  EXPECT_EQ(got(a, GetFirst), std::pair(20, 2));
  EXPECT_EQ(got(a, GetNext), std::pair(-9, 0));
}

INSTANTIATE_TEST_SUITE_P(Backends, Procs, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

}  // namespace
}  // namespace orv
