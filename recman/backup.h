// Backups of record files: the record files of several directories copied in one consistent
// moment while stations work, into one file, and brought back from it. The files are the
// directories' SQLite databases when url is empty, else those of the PostgreSQL server of url
// (read in one snapshot); a backup goes back into a place of the same kind.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "recman/outcome.h"

namespace orv {

// A file of the installation that a backup keeps beside the record files: its path relative
// to the installation, its mode and its bytes.
struct BackupFile {
  std::string path;
  int mode = 0;
  std::string data;
};

// Copies the record files of each directory of dirs (those that have any) into file, all as
// of one moment, with files beside them; dirs are named in it relative to base. Ok, or what
// went wrong (then file is as it was).
Outcome backupDirectories(const std::string& url, const std::string& base,
                          const std::vector<std::string>& dirs, const std::string& file,
                          std::vector<std::string>& copied,
                          const std::vector<BackupFile>& files = {});

// The installation files that backup file holds (none in a backup of record files only). Ok,
// or why not (a name that leads outside the installation refuses the whole backup).
Outcome backupFiles(const std::string& file, std::vector<BackupFile>& files);

// Writes every directory's record files of backup file back under base, each directory's
// replacing all that it held. Nothing under base changes until every directory's copy is
// written, synced and checked whole beside its database; then each database is replaced by a
// rename (a crash journal of the one replaced is played back first, never deleted). Names and
// columns the file gives are checked against the record manager's own first. Ok, or what went
// wrong, saying which directories were replaced and which are as before.
Outcome restoreDirectories(const std::string& file, const std::string& url, const std::string& base,
                           std::vector<std::string>& restored);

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
