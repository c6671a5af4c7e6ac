// The two forms of a backup's record files, read alike: the SQLite databases of directories
// (table backup: a directory's name and its database image) or a server's catalog rows with a
// table of records each (table server_files and tables r0, r1 ...). A backup of one form is
// written again in the other, and the records of two backups of either form compared.
#pragma once
#include <cstddef>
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

// Writes to a copy of backup from with its record files in the other form (server tables when
// toServer, else SQLite databases) and its installation files as they are. Ok or why; to is
// not left behind on failure.
Outcome convertBackup(const std::string& from, const std::string& to, bool toServer);

// Compares the record files of backups a and b (of either form): the same files by directory
// and name, each with the same definition, owner name and records (every column, keys and
// order among duplicates included). Ok with the files and records counted, or the first
// difference found.
Outcome compareBackups(const std::string& a, const std::string& b, size_t& files, size_t& records);

}  // namespace orv
