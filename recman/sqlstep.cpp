/*
 * Runs SQLite reads past busy moments, translates result codes, and moves blobs in and out of
 * statements without copying where it can.
 */
#include "recman/sqlstep.h"

#include <utility>

namespace orv {

// Meant for the first step of a read: a retry resets the statement and starts it over, which after
// a row was taken would give that row again.
int stepRead(sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  if (rc != SQLITE_BUSY) return rc;
  auto deadline = std::chrono::steady_clock::now() + ReadPatience;
  while (rc == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline) {
    sqlite3_reset(s);
    rc = sqlite3_step(s);
  }
  return rc;
}

Status sqliteStatus(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return Status::Ok;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Status::FileLocked;
    case SQLITE_NOTADB:
      return Status::NotRecordFile;
    case SQLITE_CANTOPEN:
      return Status::FileNotFound;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return Status::OwnerWrong;
    case SQLITE_CONSTRAINT:
      // Only a unique index's failure means a duplicate, so the whole extended code is compared
      // here, not its low byte.
      return rc == SQLITE_CONSTRAINT_UNIQUE ? Status::DuplicateKey : Status::IoError;
    case SQLITE_FULL:
      return Status::DiskFull;
    default:
      return Status::IoError;
  }
}

// The view points into SQLite's memory and ends with the next step, reset or finalize of s.
std::string_view blobOf(sqlite3_stmt* s, int col) {
  const void* p = sqlite3_column_blob(s, col);
  return p ? std::string_view(static_cast<const char*>(p), size_t(sqlite3_column_bytes(s, col)))
           : std::string_view();
}

void assignBlob(std::string& to, sqlite3_stmt* s, int col) {
  to.assign(blobOf(s, col));
}

// The image is bound without a copy, so k must stay unchanged until the statement has run.
void bindKey(sqlite3_stmt* s, int n, const std::optional<std::string>& k) {
  if (k)
    sqlite3_bind_blob(s, n, k->data(), int(k->size()), SQLITE_STATIC);
  else
    sqlite3_bind_null(s, n);
}

void finalizeAll(std::initializer_list<sqlite3_stmt**> ss) {
  for (auto** s : ss) sqlite3_finalize(std::exchange(*s, nullptr));
}

}  // namespace orv
