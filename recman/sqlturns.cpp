#include "recman/sqlturns.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace orv {
namespace {

// A claim is the lock of a record number no record has (record ids stay below it).
constexpr int64_t ClaimMark = 0xffffffff;
// Begin Transaction, a transaction's claims and locked reads wait this long for other
// stations' transactions before 85, and a station that has just ended one lets a waiting one
// go first for at most YieldPatience.
constexpr auto BeginPatience = std::chrono::seconds(2);
constexpr auto YieldPatience = std::chrono::seconds(1);

auto now() {
  return std::chrono::steady_clock::now();
}

// Tries done until it holds, or for BeginPatience at most, showing meanwhile through lock file
// lockfd that this station waits; whether it came to hold.
bool waitedUntil(RecLocks& locks, int lockfd, const std::function<bool()>& done) {
  if (done()) return true;
  locks.setWaiting(lockfd, true);
  bool held;
  for (auto end = now() + BeginPatience; !(held = done()) && now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  locks.setWaiting(lockfd, false);
  return held;
}

}  // namespace

Status StationTurns::claim(int lockfd, uint32_t fileId, bool wait) {
  if (lockfd < 0) return Status::FileLocked;
  if (find(lockfd, fileId)) return Status::Ok;
  // A station that has just committed gives its claims back only after the commit, so a
  // transaction begun in between finds them still held for a moment.
  auto take = [&] { return locks_.take(lockfd, fileId, ClaimMark); };
  if (!(wait ? waitedUntil(locks_, lockfd, take) : take())) return Status::FileLocked;
  claims_.push_back({lockfd, fileId, !locks_.anyHeldElsewhere(lockfd, fileId, ClaimMark)});
  return Status::Ok;
}

void StationTurns::endClaims() {
  for (const Claim& c : claims_) locks_.give(c.lockfd, c.fileId, ClaimMark);
  claims_.clear();
}

bool StationTurns::claimedClear(int lockfd, uint32_t fileId) const {
  const Claim* c = find(lockfd, fileId);
  return c && c->clear;
}

const StationTurns::Claim* StationTurns::find(int lockfd, uint32_t fileId) const {
  for (const Claim& c : claims_)
    if (c.lockfd == lockfd && c.fileId == fileId) return &c;
  return nullptr;
}

Status StationTurns::awaitClaims(int lockfd, uint32_t fileId, bool wait) {
  auto clear = [&] { return lockfd < 0 || !locks_.heldElsewhere(lockfd, fileId, ClaimMark); };
  if (clear()) return Status::Ok;
  if (!wait) return Status::FileLocked;
  return waitedUntil(locks_, lockfd, clear) ? Status::Ok : Status::FileLocked;
}

int StationTurns::begin(const std::vector<int>& lockfds, const std::function<int()>& start) {
  auto othersWaiting = [&] {
    return std::any_of(lockfds.begin(), lockfds.end(),
                       [&](int fd) { return locks_.othersWaiting(fd); });
  };
  // Waiting, a station shows so through the lock files. Without the pause the one that
  // commits would begin again before the other ever looked.
  for (auto end = now() + YieldPatience; othersWaiting() && now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  int rc;
  for (auto end = now() + BeginPatience; (rc = start()) == SQLITE_BUSY && now() < end;) {
    if (waitingFds_.empty()) {
      for (int fd : lockfds) locks_.setWaiting(fd, true);
      waitingFds_ = lockfds;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Refused, the station keeps showing that it waits while its caller pauses to begin again.
  if (rc != SQLITE_BUSY) stopWaiting();
  return rc;
}

void StationTurns::stopWaiting() {
  for (int fd : waitingFds_) locks_.setWaiting(fd, false);
  waitingFds_.clear();
}

void StationTurns::abandon() {
  claims_.clear();
  waitingFds_.clear();
}

}  // namespace orv
