// Copies of a whole installation: a backup holds its record files (taken in one moment while
// stations work) and its other files (orvane.toml without the dictionary owner's name, style
// sheets, help files, layouts); a restore brings them back into the installation or makes a
// new one of them; a move takes the company to the other kind of record files and compares.
#pragma once
#include <iosfwd>
#include <string>

namespace orv {

// Writes the backup of the installation in dir to file. SetupError when it fails (file is then
// as it was).
void backupInstallation(const std::string& dir, const std::string& file, std::ostream& log);

// Brings backup file back into dir. Into an installation there: its record files only, each
// directory replaced whole, nothing changed when any of them cannot be (see
// restoreDirectories). Into a new or empty dir: the whole installation, with owner as the
// dictionary owner's name (a backup does not hold it); the company's name is said at the end.
// SetupError when it fails; a new installation is then not left half made.
void restoreInstallation(const std::string& file, const std::string& dir, const std::string& owner,
                         std::ostream& log);

// Makes a copy of the installation in from in the new or empty directory to, its record files
// in SQLite (backend "sqlite") or on the PostgreSQL server of url, then compares every record
// of the copy with the installation's as it was copied. SetupError when anything fails or
// differs; to is then not left half made. The installation in from is not changed.
void migrateInstallation(const std::string& from, const std::string& to,
                         const std::string& backend, const std::string& url, std::ostream& log);

}  // namespace orv
