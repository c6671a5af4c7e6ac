// The turns stations take with the files of a directory. Two lock tables over the same lock
// file stand for two stations: their locks are of different open files, as two processes'.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <future>
#include <thread>

#include "recman/sqlturns.h"
#include "tests/recman/rectest.h"

namespace orv {
namespace {

using rectest::ScratchDir;

struct Station {
  RecLocks locks;
  StationTurns turns{locks};
  int fd;
  explicit Station(const std::string& dir) : fd(locks.lockFile(dir)) {}
};

TEST(Turns, AClaimKeepsOthersOutUntilItsTransactionEnds) {
  ScratchDir dir;
  Station a(dir.path), b(dir.path);
  ASSERT_GE(a.fd, 0);
  constexpr uint32_t file = 7, other = 8;
  ASSERT_EQ(a.turns.claim(a.fd, file, false), Status::Ok);
  ASSERT_EQ(a.turns.claim(a.fd, file, false), Status::Ok) << "a second claim of the same file";
  EXPECT_EQ(a.turns.awaitClaims(a.fd, file, false), Status::Ok) << "its own claim";
  EXPECT_EQ(b.turns.claim(b.fd, file, false), Status::FileLocked);
  EXPECT_EQ(b.turns.awaitClaims(b.fd, file, false), Status::FileLocked);
  EXPECT_EQ(b.turns.awaitClaims(b.fd, other, false), Status::Ok) << "another file is free";
  a.turns.endClaims();  // one end gives back both claims of the file
  EXPECT_EQ(b.turns.awaitClaims(b.fd, file, false), Status::Ok);
  EXPECT_EQ(b.turns.claim(b.fd, file, false), Status::Ok);
  EXPECT_EQ(a.turns.claim(a.fd, file, false), Status::FileLocked);
}

// A transaction begun just after another's commit, before that one gave its claims back, waits
// for them instead of refusing the file.
TEST(Turns, AClaimWaitsForTheOtherTransactionsEnd) {
  ScratchDir dir;
  Station a(dir.path), b(dir.path);
  constexpr uint32_t file = 7;
  ASSERT_EQ(a.turns.claim(a.fd, file, false), Status::Ok);
  std::future<Status> waited = std::async(std::launch::async, [&] {
    return b.turns.claim(b.fd, file, true);
  });
  // Until b shows that it waits (or has given up, which the check below finds).
  while (!a.locks.othersWaiting(a.fd) &&
         waited.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    std::this_thread::yield();
  a.turns.endClaims();
  EXPECT_EQ(waited.get(), Status::Ok);
  EXPECT_FALSE(a.locks.othersWaiting(a.fd)) << "b no longer shows that it waits";
  EXPECT_EQ(a.turns.claim(a.fd, file, false), Status::FileLocked) << "b holds the claim";
  // Held on, the claim is waited for a while and then refused.
  EXPECT_EQ(a.turns.claim(a.fd, file, true), Status::FileLocked);
}

TEST(Turns, ARefusedBeginStaysShownAsWaitingUntilTheStationGoesOn) {
  ScratchDir dir;
  Station a(dir.path), b(dir.path);
  int tries = 0;
  EXPECT_EQ(b.turns.begin({b.fd}, [&] { return ++tries, SQLITE_BUSY; }), SQLITE_BUSY);
  EXPECT_GT(tries, 1) << "busy is tried again a while";
  EXPECT_TRUE(a.locks.othersWaiting(a.fd));
  b.turns.stopWaiting();
  EXPECT_FALSE(a.locks.othersWaiting(a.fd));
  // Begun, a station shows nothing.
  EXPECT_EQ(b.turns.begin({b.fd}, [] { return SQLITE_OK; }), SQLITE_OK);
  EXPECT_FALSE(a.locks.othersWaiting(a.fd));
}

}  // namespace
}  // namespace orv
