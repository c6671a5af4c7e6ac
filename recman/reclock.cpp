#include "recman/reclock.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "base/filemode.h"

namespace orv {
namespace {

// File id in the high 32 bits, record id in the low 32: file 2, record 5 is byte 0x200000005.
off_t offsetOf(uint32_t fileId, int64_t id) {
  return off_t((uint64_t(fileId) << 32) | uint32_t(id));
}

// Beyond every record file's bytes: file ids stay below 0x7fffffff.
constexpr uint32_t LockFileId = 0x7fffffff;
constexpr int64_t WaitingByte = 0;

// A lock of type on the bytes of records id up to id + len - 1 of a file.
struct flock byteLock(uint32_t fileId, int64_t id, short type, off_t len = 1) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offsetOf(fileId, id);
  fl.l_len = len;
  return fl;
}

// F_OFD_SETLK does not wait: a conflicting lock gives false at once, and only an interrupted call
// is repeated.
bool setLock(int fd, uint32_t fileId, int64_t id, short type) {
  struct flock fl = byteLock(fileId, id, type);
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Whether another open file description holds a lock that would stop a write lock on the
// bytes.
bool lockedByOthers(int fd, uint32_t fileId, int64_t id, off_t len = 1) {
  struct flock fl = byteLock(fileId, id, F_WRLCK, len);
  return fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// The commit count is the lock file's first 8 bytes, seen through a shared mapping of its
// first page; another machine's commits would not show in it.
constexpr off_t CountPage = 4096;

uint64_t* mapCount(int fd) {
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0 || fs.f_type == NFS_SUPER_MAGIC || fs.f_type == SMB_SUPER_MAGIC ||
      fs.f_type == long(0xFF534D42) /* cifs */ || fs.f_type == long(0xFE534D42) /* smb2 */)
    return nullptr;
  struct stat st {};
  // The page is allocated, not only sized: a store into a hole of a full file system is SIGBUS.
  if (fstat(fd, &st) != 0 || posix_fallocate(fd, 0, CountPage) != 0) return nullptr;
  void* p = mmap(nullptr, CountPage, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<uint64_t*>(p);
}

void unmapCounts(std::map<int, uint64_t*>& counts) {
  for (auto& [fd, p] : counts)
    if (p) munmap(p, CountPage);
  counts.clear();
}

}  // namespace

RecLocks::~RecLocks() {
  unmapCounts(counts_);
  for (auto& [dir, fd] : files_) close(fd);
}

int RecLocks::lockFile(const std::string& dir) {
  auto it = files_.find(dir);
  if (it != files_.end()) return it->second;
  int fd = openShared(dir + "/.recman.lck", O_RDWR);
  if (fd >= 0) {
    files_[dir] = fd;
    counts_[fd] = mapCount(fd);
  }
  return fd;
}

uint64_t* RecLocks::commitCount(int lockfd) const {
  auto it = counts_.find(lockfd);
  return it == counts_.end() ? nullptr : it->second;
}

void RecLocks::noteCommit(uint64_t* count) {
  if (count) __atomic_fetch_add(count, 1, __ATOMIC_SEQ_CST);
}

uint64_t RecLocks::commitsOf(const uint64_t* count) {
  return count ? __atomic_load_n(count, __ATOMIC_ACQUIRE) : 0;
}

bool RecLocks::take(int lockfd, uint32_t fileId, int64_t id) {
  auto key = std::make_tuple(lockfd, fileId, id);
  auto it = holds_.find(key);
  if (it != holds_.end()) {
    ++it->second;
    return true;
  }
  if (!setLock(lockfd, fileId, id, F_WRLCK)) return false;
  holds_[key] = 1;
  return true;
}

void RecLocks::give(int lockfd, uint32_t fileId, int64_t id) {
  auto it = holds_.find(std::make_tuple(lockfd, fileId, id));
  if (it == holds_.end()) return;
  if (--it->second == 0) {
    setLock(lockfd, fileId, id, F_UNLCK);
    holds_.erase(it);
  }
}

bool RecLocks::held(int lockfd, uint32_t fileId, int64_t id) const {
  return holds_.count(std::make_tuple(lockfd, fileId, id)) != 0;
}

void RecLocks::setWaiting(int lockfd, bool waiting) {
  // A read lock, so several processes can show that they wait at the same time; the write-lock
  // probe in othersWaiting() conflicts with any of them.
  setLock(lockfd, LockFileId, WaitingByte, waiting ? F_RDLCK : F_UNLCK);
}

bool RecLocks::othersWaiting(int lockfd) const {
  return lockedByOthers(lockfd, LockFileId, WaitingByte);
}

bool RecLocks::heldElsewhere(int lockfd, uint32_t fileId, int64_t id) const {
  return !held(lockfd, fileId, id) && lockedByOthers(lockfd, fileId, id);
}

bool RecLocks::anyHeldElsewhere(int lockfd, uint32_t fileId, int64_t below) const {
  return lockedByOthers(lockfd, fileId, 0, off_t(below));
}

void RecLocks::abandon() {
  unmapCounts(counts_);
  for (auto& [dir, fd] : files_) close(fd);
  files_.clear();
  holds_.clear();
}

}  // namespace orv
