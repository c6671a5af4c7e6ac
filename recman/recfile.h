// Record files in SQLite as they lie on the disk: every record file of a directory is a table
// of the directory's one database (a catalog, then per file a table of records).
#pragma once
#include <string>

#include "recman/btcodes.h"

namespace orv {

// The directory's database, and what marks it as one of this layout.
constexpr const char* DirectoryDatabase = "records.db";
constexpr int DirectoryId = 0x4f52564d;
constexpr int DirectoryLayout = 1;

// Removes the record file at host path from its directory's database (not while a process has
// it open); 0 or a status.
Status dropRecordFile(const std::string& path);

}  // namespace orv
