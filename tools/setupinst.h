// Installations: the host directories of the DOS drives and directories the file-path rules
// produce, orvane.toml, every record file of the system with its keys, the help file, the style
// sheets and the invoice form; an empty installation prints on the system's default queue, the
// demo has a small company to design forms on, to post and to print.
#pragma once
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv {

struct SetupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SetupOptions {
  bool demo = false;
  // A directory that is not empty is refused without it; with it, entries of the same name
  // are moved into a backup directory inside it, never overwritten.
  bool force = false;
  std::string dictionaryOwner = "..QZ.Y..";
  // Where the record files are kept: "sqlite" (in the installation's directories) or
  // "postgresql" on the server of url (a libpq connection string without a password).
  std::string backend = "sqlite";
  std::string url;
  // The company's name and its address lines (two are used), for the recap and the invoices;
  // empty for the placeholders (or the demo's own).
  std::string company;
  std::vector<std::string> address;
};

// Builds the installation in dir, a new directory or an existing one (a mount point, say),
// which keeps its owner, mode and ACLs. It is made in a scratch directory inside dir and moved
// into place only when complete; a failure at any step removes everything this run made and
// leaves dir as it was. A company name or address line with a control character is refused
// before anything is made. Progress goes to log.
void buildInstallation(const std::string& dir, const SetupOptions& opt, std::ostream& log);

// Converts the record files of the installation in dir (its orvane.toml names the drives)
// from the earlier layout, each file a database of its own, to one database per directory.
void upgradeInstallation(const std::string& dir, std::ostream& log);

// Writes a consistent copy of every record file of the installation in dir to file, while
// stations work; restoreRecords brings such a copy back under dir: into the directories' SQLite
// databases, or onto the server that dir's orvane.toml names.
void backupInstallation(const std::string& dir, const std::string& file, std::ostream& log);
void restoreRecords(const std::string& file, const std::string& dir, std::ostream& log);

// The text of orvane.toml for an installation.
std::string installToml(const SetupOptions& opt);

}  // namespace orv
