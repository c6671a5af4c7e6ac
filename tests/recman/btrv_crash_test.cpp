// A station killed at random moments inside transactions over three files: afterwards every
// transaction is there whole or not at all.
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "base/bytes.h"
#include "tests/recman/peer.h"
#include "tests/recman/rectest.h"

namespace orv {
namespace {

using namespace rectest;
using enum Op;

// Accounts (id, balance) in two files, and a log of transfers (sequence, account).
constexpr int RL = 8, Accounts = 10, Start = 1000;

std::string rec(int a, int b) {
  std::string r(RL, '\0');
  putI32(r, 0, a);
  putI32(r, 4, b);
  return r;
}

struct Files {
  std::string from, to, log;
};

Status call(OpCode op, int file, std::string& key, std::string& data, int keyno = 0) {
  Status st = Status::Ok;
  BTRV(op, st, key, keyno, data, file, 1);
  return st;
}

Status openAll(const Files& f) {
  int n = 1;
  for (const std::string* p : {&f.from, &f.to, &f.log}) {
    std::string k = *p + '\0', d(1, '\0');
    if (Status st = call(Open, n++, k, d); st != Status::Ok) return st;
  }
  return Status::Ok;
}

// Moves 1 from an account of the first file to the same account of the second and logs it,
// one transaction each time, until killed; counts its commits in done.
int transfer(const Files& f, std::atomic<int>* done) {
  if (openAll(f) != Status::Ok) return -1;
  std::mt19937 rnd(getpid());
  std::string k(30, ' '), d(RL, ' ');
  for (;;) {
    Status st;
    while ((st = call(BeginTransaction, 0, k, d)) == Status::FileLocked) {
    }
    if (st != Status::Ok) return -2;
    int acct = int(rnd() % Accounts) + 1;
    for (int file : {1, 2}) {
      k = rec(acct, 0).substr(0, 4);
      d.assign(RL, ' ');
      if (call(withLock(GetEqual, Lock::SingleNoWait), file, k, d) != Status::Ok) return -3;
      putI32(d, 4, getI32(d, 4) + (file == 1 ? -1 : 1));
      if (call(Update, file, k, d) != Status::Ok) return -4;
    }
    d.assign(RL, ' ');
    st = call(GetLast, 3, k, d);
    int seq = st == Status::Ok ? getI32(d, 0) + 1 : 1;
    d = rec(seq, acct);
    if (call(Insert, 3, k, d) != Status::Ok) return -5;
    if (call(EndTransaction, 0, k, d) != Status::Ok) return -6;
    ++*done;
  }
}

// The number of transfers logged, or a negative number when the files disagree.
int check(const Files& f) {
  if (Status st = openAll(f); st != Status::Ok) return -1000 - statusNumber(st);
  int moved = 0;
  for (int acct = 1; acct <= Accounts; ++acct) {
    int sum = 0;
    for (int file : {1, 2}) {
      std::string k = rec(acct, 0).substr(0, 4), d(RL, ' ');
      if (call(GetEqual, file, k, d) != Status::Ok) return -2;
      sum += getI32(d, 4);
      if (file == 2) moved += getI32(d, 4);
    }
    if (sum != Start) return -3;
  }
  int logged = 0, perAcct[Accounts + 1] = {};
  std::string k(30, ' '), d(RL, ' ');
  for (Status st = call(GetFirst, 3, k, d); st == Status::Ok; st = call(GetNext, 3, k, d)) {
    ++logged;
    if (getI32(d, 0) != logged) return -4;  // sequence without holes
    ++perAcct[getI32(d, 4) % (Accounts + 1)];
  }
  for (int acct = 1; acct <= Accounts; ++acct) {
    std::string ka = rec(acct, 0).substr(0, 4), da(RL, ' ');
    if (call(GetEqual, 2, ka, da) != Status::Ok || getI32(da, 4) != perAcct[acct]) return -5;
  }
  return logged == moved ? logged : -6;
}

struct Crash : ::testing::TestWithParam<Backend> {};

TEST_P(Crash, KilledInsideTransactionsLeavesEachWholeOrAbsent) {
  const Backend backend = GetParam();
  ORV_NEED_BACKEND(backend);
  signal(SIGPIPE, SIG_IGN);
  ScratchDir dir;
  Files f{dir / "FROM.DAT", dir / "TO.DAT", dir / "LOG.DAT"};
  useStation("setup", backend);
  RecDef s;
  s.reclen = RL;
  s.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  for (const std::string* p : {&f.from, &f.to, &f.log}) ASSERT_EQ(create(*p, s), Status::Ok);
  ASSERT_EQ(openAll(f), Status::Ok);
  for (int acct = 1; acct <= Accounts; ++acct) {
    std::string k(30, ' '), d = rec(acct, Start);
    ASSERT_EQ(call(Insert, 1, k, d), Status::Ok);
    d = rec(acct, 0);
    ASSERT_EQ(call(Insert, 2, k, d), Status::Ok);
  }
  ASSERT_EQ(bt(Stop), Status::Ok);

  // The kill comes a few commits into each round (so that a busy machine still gets work
  // done), then at a random moment of the transaction under way.
  auto* done =
      static_cast<std::atomic<int>*>(mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                                          MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(done, MAP_FAILED);
  std::mt19937 rnd(12345);
  int last = 0;
  for (int round = 0; round < 15; ++round) {
    {
      done->store(0);
      Peer worker(
          "W", [&](int) { return transfer(f, done); }, backend);
      worker.startRun(0);
      int commits = 1 + int(rnd() % 6);
      auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (done->load() < commits && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      std::this_thread::sleep_for(std::chrono::microseconds(rnd() % 6000));
      worker.kill();
    }
    Peer checker(
        "C", [&](int) { return check(f); }, backend);
    int logged = checker.run(0);
    ASSERT_GE(logged, last) << "round " << round;
    last = logged;
  }
  EXPECT_GE(last, 15) << "the worker hardly ran: the test proves little";
  munmap(done, sizeof(std::atomic<int>));
}

INSTANTIATE_TEST_SUITE_P(Backends, Crash, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

}  // namespace
}  // namespace orv
