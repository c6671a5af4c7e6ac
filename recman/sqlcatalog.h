// The directory database of the SQLite backend: one per directory, attached to the connection
// as a schema of its own. Its catalog has a row per record file (its definition, owner name,
// the counts Stat reports and the last number given), and each record file a table.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "recman/btcodes.h"
#include "recman/recdef.h"
#include "recman/sqlstep.h"

namespace orv {

// One directory as the connection knows it: its database, attached as schema dN, its lock
// file and the statements of its catalog's counts.
struct Dir {
  std::string path;
  std::string schema;
  bool attached = false;
  uint64_t used = 0;
  int files = 0;  // open files in it
  int lockfd = -1;
  uint64_t* commits = nullptr;  // the directory's count of commits (RecLocks::commitCount)
  sqlite3_stmt* loadStats = nullptr;
  sqlite3_stmt* saveStats = nullptr;
  sqlite3_stmt* readStats = nullptr;

  Dir() = default;
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;
  ~Dir() { finalize(); }
  void finalize() { finalizeAll({&loadStats, &saveStats, &readStats}); }
};

// The directory and the name of a host path.
std::string dirOf(const std::string& path);
std::string baseOf(const std::string& path);
// A database file as a URI that refuses to create a missing file.
std::string uriOf(const std::string& file);

// Makes the database of directory dir when it has none: built aside and linked into place,
// so that a reader never sees half of one and two stations creating it at once both use the
// same. Ok or 2.
Status makeDirectoryDatabase(const std::string& dir);

// Catalog statements of schema: the counts read so that the row is written (the directory's
// write lock comes with them), written back and read; a file's row by name; its owner name.
std::string liveStatsSql(const std::string& schema);
std::string saveStatsSql(const std::string& schema);
std::string readStatsSql(const std::string& schema);
std::string catalogRowSql(const std::string& schema);
std::string setOwnerSql(const std::string& schema);

// The record table t of schema for a file of def: its columns and an index per key.
std::string recordTableSql(const std::string& schema, const std::string& t, const RecDef& def);

}  // namespace orv
