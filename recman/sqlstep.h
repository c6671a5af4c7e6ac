// Statements as the SQLite backend runs them: a read stepped past other processes' commits,
// the record manager's status for SQLite's result code, blobs and bound keys.
#pragma once
#include <sqlite3.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "recman/btcodes.h"

namespace orv {

// A file busy in another process's commit is waited for this long before 85.
constexpr int BusyMs = 500;
// A read waits this long for commits (each short, but they may follow one another closely).
constexpr auto ReadPatience = std::chrono::seconds(5);

// Steps a read statement, trying again while other processes' commits keep the file busy.
int stepRead(sqlite3_stmt* s);
// The status of SQLite's result code rc (Ok for OK, ROW and DONE).
Status sqliteStatus(int rc);

// A blob column as bytes (none for NULL).
std::string_view blobOf(sqlite3_stmt* s, int col);
void assignBlob(std::string& to, sqlite3_stmt* s, int col);
// A key image as parameter n; a null key as NULL.
void bindKey(sqlite3_stmt* s, int n, const std::optional<std::string>& k);

// Prepares s once on db; sql makes its text only the first time.
template <class Sql>
int prepareOnce(sqlite3* db, sqlite3_stmt*& s, Sql sql) {
  if (s) return SQLITE_OK;
  return sqlite3_prepare_v3(db, sql().c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
}
void finalizeAll(std::initializer_list<sqlite3_stmt**> ss);

// Resets a statement when the call that used it returns.
struct Using {
  sqlite3_stmt* s;
  ~Using() { sqlite3_reset(s); }
};

}  // namespace orv
