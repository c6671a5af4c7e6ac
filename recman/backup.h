// Backups of record files: the databases of several directories copied in one consistent
// moment while stations work, into one file, and brought back from it.
#pragma once
#include <string>
#include <vector>

namespace orv {

// Copies the database of each directory of dirs (those that have one) into file, all as of
// one moment; dirs are named in it relative to base. Empty, or what went wrong.
std::string backupDirectories(const std::string& base, const std::vector<std::string>& dirs,
                              const std::string& file, std::vector<std::string>& copied);

// Writes every directory's database of backup file back under base, replacing what is
// there. Empty, or what went wrong.
std::string restoreDirectories(const std::string& file, const std::string& base,
                               std::vector<std::string>& restored);

}  // namespace orv
