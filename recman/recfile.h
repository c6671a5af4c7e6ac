// Record files in SQLite: the record files of a directory are tables of that directory's one
// database (a catalog, then per file a table of records with an index per key on its ordered
// image), all reached through one connection of the process whose main database is the
// station's file, so that a transaction over several directories commits whole.
#pragma once
#include <memory>
#include <string>

#include "recman/recstore.h"

namespace orv {

// The directory's database, and what marks it as one of this layout.
constexpr const char* DirectoryDatabase = "records.db";
constexpr int DirectoryId = 0x4f52564d;
constexpr int DirectoryLayout = 1;

// The store whose connection has its main database at mainPath (created when missing); null
// when that file cannot be opened.
std::unique_ptr<RecStore> sqliteStore(const std::string& mainPath);

// Removes the record file at host path from its directory's database (not while a process has
// it open); 0 or a status.
Status dropRecordFile(const std::string& path);

}  // namespace orv
