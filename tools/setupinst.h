// Installations: the host directories of the DOS drives and directories the file-path rules
// produce, orvane.toml, every record file of the system with its keys, the help file, the style
// sheets and the invoice form; an empty installation prints on the system's default queue, the
// demo has a small company to design forms on, to post and to print.
#pragma once
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/install.h"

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

// The text of orvane.toml for an installation.
std::string installToml(const SetupOptions& opt);
// s as a TOML basic string, quoted, control characters escaped.
std::string tomlString(std::string_view s);

// The installation in dir (its orvane.toml); SetupError when it does not read.
Installation installationIn(const std::string& dir);
// The url of the installation's record server, or "" when its files are in SQLite.
std::string serverUrl(const Installation& in);

}  // namespace orv
