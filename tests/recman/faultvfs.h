// A file layer over SQLite's own for the tests: it fails the n-th write or sync from now on
// request, and acts out a power cut: every write to a file since that file's last sync is
// forgotten (the file is put back as it was at that sync) and the process ends at once, as
// the machine would stop. Syncs and writes are counted, so that a test can tell a fault fired.
#pragma once
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orv::faultvfs {

inline int writesLeft = -1, syncsLeft = -1;  // -1: no fault
inline int writeFault = SQLITE_IOERR_WRITE;  // what a failed write says
inline int syncsFailed = 0;                  // syncs failed so far
// The power cut: at the write numbered cutAt (from 0, counted while armed), which is lost
// with every unsynced one before it; the process then ends with status kPowerCut.
inline long cutAt = -1, writes = 0;
constexpr int kPowerCut = 77;

// What a file held before its writes since its last sync: its size then, and the bytes each
// write or truncation replaced, oldest first.
struct Unsynced {
  sqlite3_int64 size = 0;
  std::vector<std::pair<sqlite3_int64, std::string>> old;
};
inline std::map<std::string, Unsynced> unsynced;

inline sqlite3_vfs* real = nullptr;
inline sqlite3_vfs vfs;
inline sqlite3_io_methods io;

struct File {
  sqlite3_file base;
  sqlite3_file* inner;
  const char* name;  // SQLite keeps it valid until the file is closed
};

inline sqlite3_file* inner(sqlite3_file* f) {
  return reinterpret_cast<File*>(f)->inner;
}

inline bool trip(int& left) {
  return left >= 0 && left-- == 0;
}

// Puts every file back as it was at its last sync, and ends the process.
[[noreturn]] inline void powerCut() {
  for (auto& [path, u] : unsynced) {
    int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) continue;
    for (auto it = u.old.rbegin(); it != u.old.rend(); ++it)
      (void)!::pwrite(fd, it->second.data(), it->second.size(), off_t(it->first));
    (void)!::ftruncate(fd, off_t(u.size));
    ::close(fd);
  }
  _exit(kPowerCut);
}

// Keeps what [at, at + n) of f holds before a write or truncation changes it.
inline void remember(sqlite3_file* f, sqlite3_int64 at, sqlite3_int64 n) {
  const char* name = reinterpret_cast<File*>(f)->name;
  if (cutAt < 0 || !name) return;
  sqlite3_int64 size = 0;
  inner(f)->pMethods->xFileSize(inner(f), &size);
  auto [it, fresh] = unsynced.try_emplace(name);
  if (fresh) it->second.size = size;
  if (at >= size) return;
  std::string old(size_t(std::min(n, size - at)), '\0');
  inner(f)->pMethods->xRead(inner(f), old.data(), int(old.size()), at);
  it->second.old.emplace_back(at, std::move(old));
}

inline int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
  File* ff = reinterpret_cast<File*>(f);
  ff->inner = reinterpret_cast<sqlite3_file*>(ff + 1);
  ff->name = name;
  int rc = real->xOpen(real, name, ff->inner, flags, out);
  ff->base.pMethods = ff->inner->pMethods ? &io : nullptr;
  return rc;
}

// Makes the layer SQLite's default for the connections opened from now on (once a process).
inline void install() {
  if (real) return;
  real = sqlite3_vfs_find(nullptr);
  vfs = *real;
  vfs.zName = "faults";
  vfs.szOsFile = int(sizeof(File)) + real->szOsFile;
  vfs.xOpen = open;
  vfs.xDelete = [](sqlite3_vfs*, const char* n, int sync) {
    unsynced.erase(n);  // a journal deleted: gone for good
    return real->xDelete(real, n, sync);
  };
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
    if (cutAt >= 0 && writes++ == cutAt) powerCut();
    remember(f, o, n);
    return inner(f)->pMethods->xWrite(inner(f), b, n, o);
  };
  io.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
    remember(f, n, INT64_MAX / 2);
    return inner(f)->pMethods->xTruncate(inner(f), n);
  };
  io.xSync = [](sqlite3_file* f, int fl) {
    if (trip(syncsLeft)) {
      ++syncsFailed;
      return SQLITE_IOERR_FSYNC;
    }
    int rc = inner(f)->pMethods->xSync(inner(f), fl);
    if (rc == SQLITE_OK && reinterpret_cast<File*>(f)->name)
      unsynced.erase(reinterpret_cast<File*>(f)->name);
    return rc;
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

}  // namespace orv::faultvfs
