// Record locks shared between processes: one byte per record in a lock file per directory,
// held with open-file-description locks so that they vanish when the process ends. Within the
// process each lock is counted, and the byte is let go when the last holder releases it. The
// lock file's first bytes count the commits made in its directory, for readers that keep
// what they read until a commit.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace orv {

class RecLocks {
 public:
  RecLocks() = default;
  RecLocks(const RecLocks&) = delete;
  RecLocks& operator=(const RecLocks&) = delete;
  ~RecLocks();

  // The lock file of directory dir, opened once; -1 when it cannot be opened.
  int lockFile(const std::string& dir);
  // The directory's count of commits, shared by the processes on this machine, in lock file
  // lockfd; null when it cannot be shared (no lock file, or one on a network filesystem).
  uint64_t* commitCount(int lockfd) const;
  // Counts a commit, before it is made, in the count given by commitCount.
  static void noteCommit(uint64_t* count);
  static uint64_t commitsOf(const uint64_t* count);
  // Takes one more hold on record id of file fileId; false when another process holds it.
  bool take(int lockfd, uint32_t fileId, int64_t id);
  // Gives back one hold taken by take().
  void give(int lockfd, uint32_t fileId, int64_t id);
  // Whether this process holds the record.
  bool held(int lockfd, uint32_t fileId, int64_t id) const;
  // Whether another process holds it.
  bool heldElsewhere(int lockfd, uint32_t fileId, int64_t id) const;
  // Whether another process holds any record of file fileId numbered below below.
  bool anyHeldElsewhere(int lockfd, uint32_t fileId, int64_t below) const;
  // Shows (or stops showing) through lock file lockfd that this process waits to begin a
  // transaction; othersWaiting: whether another process shows it.
  void setWaiting(int lockfd, bool waiting);
  bool othersWaiting(int lockfd) const;
  // Forgets every lock without touching the kernel's (in a forked child, whose descriptors
  // share the parent's locks): closes the descriptors.
  void abandon();

 private:
  std::map<std::string, int> files_;
  std::map<int, uint64_t*> counts_;  // by lock file
  std::map<std::tuple<int, uint32_t, int64_t>, int> holds_;
};

}  // namespace orv
