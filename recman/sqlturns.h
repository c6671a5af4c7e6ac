// The turns stations take with the record files of the SQLite backend, kept in the lock files
// of the directories: a transaction claims each file before it changes it and holds the claim
// to its end, a locked read waits for another station's claim to end, and a station that has
// just ended a transaction lets one that waits to begin go first.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "recman/btcodes.h"
#include "recman/reclock.h"

namespace orv {

class StationTurns {
 public:
  explicit StationTurns(RecLocks& locks) : locks_(locks) {}

  // Claims file fileId of the directory with lock file lockfd for this transaction (once);
  // 85 when another station's transaction has claimed it, after waiting a while for that
  // claim to end when wait is set (showing meanwhile that this station waits).
  Status claim(int lockfd, uint32_t fileId, bool wait);
  // Gives back every claim of the transaction.
  void endClaims();
  // Whether this transaction has claimed the file while no other station held a record of
  // it. Until the claim ends, a locked read elsewhere waits for it before it keeps a lock, so
  // no record of the file can be held elsewhere meanwhile.
  bool claimedClear(int lockfd, uint32_t fileId) const;
  // Ok when no other station's transaction has claimed the file, after waiting a while for
  // that when wait is set (showing meanwhile that this station waits); else 85.
  Status awaitClaims(int lockfd, uint32_t fileId, bool wait);

  // Begins a transaction on the directories with lock files lockfds: first lets a station
  // that waits to begin go, then tries start (which gives SQLite's status) until it is not
  // busy, a while at most. Refused, the station stays shown as waiting until stopWaiting.
  int begin(const std::vector<int>& lockfds, const std::function<int()>& start);
  void stopWaiting();

  // In a forked child: forgets everything (the lock files are the parent's).
  void abandon();

 private:
  RecLocks& locks_;
  struct Claim {
    int lockfd;
    uint32_t fileId;
    bool clear;  // no record of the file was held elsewhere when it was claimed
  };
  const Claim* find(int lockfd, uint32_t fileId) const;

  std::vector<Claim> claims_;
  std::vector<int> waitingFds_;  // lock files showing that this station waits to begin
};

}  // namespace orv
