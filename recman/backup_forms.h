// The two forms of a backup's record files, read alike: the SQLite databases of directories
// (table backup: a directory's name and its database image) or a server's catalog rows with a
// table of records each (table server_files and tables r0, r1 ...); what both forms share.
#pragma once
#include <string>

#include "recman/outcome.h"

namespace orv {

// What marks a backup file (its application id).
constexpr int BackupFileId = 0x4f52564b;
// The tables of a backup beside its record files: the installation's other files, by path
// relative to the installation, with their modes.
constexpr const char* InstallFilesSql =
    "CREATE TABLE install_files(path TEXT PRIMARY KEY, mode INTEGER NOT NULL, data BLOB NOT NULL)";
// The table of a server's catalog rows in a backup: n (the row's number, its records in table
// r and n) and the carried columns of the catalog.
std::string serverFilesSql();

}  // namespace orv
