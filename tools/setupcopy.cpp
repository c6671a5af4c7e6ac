/*
 * Backs up, restores and moves whole installations, with a backup file as the common form between
 * the steps. A restore into a new directory writes the plain files first, passing orvane.toml
 * through an editing callback, then reads that file back to learn whether the record files belong
 * on a server. A move chains a backup, a conversion when the kind of record files changes, the
 * same filling of a new directory, and a second backup compared with the first. Failures surface
 * as SetupError, and a new installation is removed during unwinding unless keep() was reached.
 */
#include "tools/setupcopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <toml++/toml.h>
#include <vector>

#include "base/durable_file.h"
#include "base/filemode.h"
#include "base/temp_files.h"
#include "recman/backup.h"
#include "recman/btrv.h"
#include "recman/pgfiles.h"
#include "recman/recconfig.h"
#include "recman/recfile.h"
#include "runtime/install.h"
#include "tools/setupinst.h"

namespace orv {
namespace fs = std::filesystem;
namespace {

// The lines of toml but those that set key (at the start of a line).
std::string withoutKey(const std::string& toml, const std::string& key) {
  std::istringstream in(toml);
  std::string out, line;
  while (std::getline(in, line)) {
    // A line of blanks alone makes find_first_not_of return npos, and substr would throw on that;
    // the line's size gives an empty t instead.
    std::string t = line.substr(line.find_first_not_of(" \t") == std::string::npos
                                    ? line.size()
                                    : line.find_first_not_of(" \t"));
    // The first non-blank after the key must be '=', so with key "dictionary_owner" the line
    // "dictionary_owner = ..." goes, while "dictionary_owner2 = ..." stays because '2' comes next.
    if (t.starts_with(key) && t.substr(key.size()).find_first_not_of(" \t") != std::string::npos &&
        t[t.find_first_not_of(" \t", key.size())] == '=')
      continue;
    // Every kept line ends in a newline, even a last one that had none; withOwner relies on this.
    out += line + "\n";
  }
  return out;
}

// toml with the dictionary owner's name set in its [install] table.
std::string withOwner(const std::string& toml, const std::string& owner) {
  // The old setting goes first, since TOML does not allow a key twice in one table.
  std::string t = withoutKey(toml, "dictionary_owner");
  size_t at = t.find("[install]");
  if (at == std::string::npos) throw SetupError("the backup's orvane.toml has no [install] table");
  // This finds a newline even when [install] is the last line, because withoutKey ended each line
  // with one; the owner then becomes the table's first entry.
  at = t.find('\n', at);
  return t.insert(at + 1, "dictionary_owner = " + tomlString(owner) + "\n");
}

// toml with its [recman] table for backend (none for SQLite, the default).
std::string withBackend(const std::string& toml, const std::string& backend,
                        const std::string& url) {
  std::istringstream in(toml);
  std::string out, line;
  bool inRecman = false;
  while (std::getline(in, line)) {
    // Each line starting with '[' decides anew, so skipping begins at [recman] and ends at the
    // next table's header. The order of tables does not matter in TOML, which lets the new one go
    // at the end.
    if (line.starts_with("[")) inRecman = line.starts_with("[recman]");
    if (!inRecman) out += line + "\n";
  }
  if (backend == "postgresql")
    out += "\n[recman]            # the record files are on a PostgreSQL server\n"
           "backend = \"postgresql\"\nurl = " +
           tomlString(url) + "  # libpq connection string; the password from ~/.pgpass or PGPASSWORD\n";
  return out;
}

// Whether a path inside the installation is one a backup leaves out: the record databases
// (copied apart), the record manager's station files, printed output, and what orvsetup keeps
// of earlier runs.
bool leftOut(const fs::path& rel) {
  // These names count at any depth, so everything below such a directory is out as well.
  for (const auto& part : rel) {
    const std::string p = part.string();
    if (p == ".recman" || p.starts_with("orvsetup-backup-") || p.starts_with(".orvsetup-"))
      return true;
  }
  const std::string name = rel.filename().string();
  // "output" counts only as the first component: output/LPT1.PRN is left out, drives/C/output is
  // not. The database is matched by prefix, which also takes in files whose names continue its
  // name.
  return *rel.begin() == "output" || name.starts_with(DirectoryDatabase);
}

// The installation's files beside its record files, orvane.toml without the dictionary
// owner's name; the backup file itself, should it lie inside, is not among them.
std::vector<BackupFile> installFiles(const Installation& in, const std::string& backup) {
  std::vector<BackupFile> files;
  std::error_code ec;
  const fs::path base = fs::absolute(in.dir);
  // The backup may not exist yet, which weakly_canonical allows; both sides of the comparison
  // below are resolved the same way, so another spelling of the path still matches.
  const fs::path self = fs::weakly_canonical(fs::absolute(backup), ec);
  for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), base, ec);
    if (leftOut(rel)) {
      // Without this the walk would still descend into the directory and test each entry in it.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    // is_regular_file follows links, so a link to a file needs the separate is_symlink test to be
    // passed over.
    if (!it->is_regular_file() || it->is_symlink() || fs::weakly_canonical(it->path(), ec) == self)
      continue;
    std::ifstream f(it->path(), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(f)), {});
    // A file that could not be opened has its fail bit set without end-of-file, and stops the
    // backup instead of being stored as empty.
    if (!f.good() && !f.eof()) throw SetupError("cannot read " + it->path().string());
    struct stat st {};
    ::stat(it->path().c_str(), &st);
    if (rel == "orvane.toml") data = withoutKey(data, "dictionary_owner");
    // Paths are kept relative to the installation, so that fill() can put them under another
    // directory; the mode keeps the permission bits only.
    files.push_back({rel.string(), int(st.st_mode & 07777), std::move(data)});
  }
  // A failed step of the iterator ends the loop with ec set, so a partial list is refused.
  if (ec) throw SetupError("cannot read " + base.string() + ": " + ec.message());
  return files;
}

// The company's name as the recap prints it (orvane.toml's [posting] COLINE1).
std::string companyName(const fs::path& toml) {
  try {
    return toml::parse_file(toml.string())["posting"]["COLINE1"].value_or(std::string());
  } catch (const toml::parse_error&) {
    // The name is only shown in the log, so an orvane.toml that does not parse yields an empty one
    // rather than an error.
    return "";
  }
}

// Has the record manager let go of its files, so that they can be removed or copied afterwards;
// the status is not looked at.
void stopRecords() {
  Status st = Status::Ok;
  std::string key(64, ' '), data(128, ' ');
  BTRV(Op::Stop, st, key, 0, data, 0, 1);
}

// A new installation made in target from backup file, its orvane.toml edited by toml; taken
// back whole unless keep() is called.
class NewInstallation {
 public:
  // Accepts a missing or an empty directory. The directories created here are remembered in made_,
  // so the destructor can tell them from one that was already there.
  explicit NewInstallation(const fs::path& target) : target_(target) {
    std::error_code ec;
    if (fs::exists(target_, ec) && !(fs::is_directory(target_, ec) && fs::is_empty(target_, ec)))
      throw SetupError(target_.string() +
                       " is not empty; a whole installation is restored into a new directory");
    if (!makeSharedDirs(target_, ec, &made_))
      throw SetupError("cannot create the directory " + target_.string() + ": " + ec.message());
  }
  // The order matters: the record manager stops before its files go, and the server's files are
  // dropped while url_ is at hand. An empty directory given by the user is emptied again but
  // stays, as only those in made_ are removed, the last made first.
  ~NewInstallation() {
    if (kept_) return;
    stopRecords();
    if (!url_.empty()) (void)dropServerFiles(url_, target_.string());
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(target_, ec)) fs::remove_all(e.path(), ec);
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ec);
  }
  // Writes the installation's files and its record files; the server of url gets them when
  // the backup is of a server's.
  void fill(const std::string& file, const std::vector<BackupFile>& files,
            const std::function<std::string(std::string)>& toml) {
    for (const BackupFile& f : files) {
      const fs::path p = target_ / f.path;
      std::error_code ec;
      if (!makeSharedDirs(p.parent_path(), ec))
        throw SetupError("cannot create the directory " + p.parent_path().string() + ": " +
                         ec.message());
      // Only orvane.toml passes through the callback, which puts back the owner's name the backup
      // lacks.
      const std::string data = f.path == "orvane.toml" ? toml(f.data) : f.data;
      if (std::string why = writeSynced(p.string(), data); !why.empty())
        throw SetupError("cannot write " + p.string() + ": " + why);
      ::chmod(p.c_str(), mode_t(f.mode ? f.mode : kFileMode));
    }
    // Possible only now that orvane.toml is written, since the edited file decides the server.
    // Until this line url_ is empty and the destructor has nothing to drop on a server; it is set
    // before the restore so that a restore failing midway is cleaned up there too.
    url_ = serverUrl(installationIn(target_.string()));
    std::vector<std::string> restored;
    Outcome why = restoreDirectories(file, url_, target_.string(), restored);
    if (!why.ok()) throw SetupError(why.message());
    syncDirectory(target_);
  }
  // To be called once nothing more may fail that should undo the installation.
  void keep() { kept_ = true; }

 private:
  fs::path target_;
  std::vector<fs::path> made_;
  std::string url_;
  bool kept_ = false;
};

std::vector<BackupFile> filesOf(const std::string& file) {
  std::vector<BackupFile> files;
  if (Outcome why = backupFiles(file, files); !why.ok()) throw SetupError(why.message());
  return files;
}

// Tells a backup of a whole installation from one without orvane.toml, from which no new
// installation can be made.
bool holdsToml(const std::vector<BackupFile>& files) {
  for (const BackupFile& f : files)
    if (f.path == "orvane.toml") return true;
  return false;
}

// A scratch directory for the copies a move makes, removed with them.
struct Scratch {
  TempDirectory dir{"orvsetup-move"};
  Scratch() {
    if (dir.path().empty())
      throw SetupError("cannot make a scratch directory in " + tempDirectory());
  }
  std::string operator/(const char* name) const { return dir.path() + "/" + name; }
};

}  // namespace

void backupInstallation(const std::string& dir, const std::string& file, std::ostream& log) {
  Installation in = installationIn(dir);
  std::vector<std::string> copied;
  // The plain files are read into memory first, then handed over to be written into the same
  // backup as the record files.
  std::vector<BackupFile> files = installFiles(in, file);
  Outcome why =
      backupDirectories(serverUrl(in), in.dir, recordDirectories(in), file, copied, files);
  if (!why.ok()) throw SetupError(why.message());
  log << copied.size() << " directories of record files and " << files.size()
      << " other files copied to " << file << "\n";
}

void restoreInstallation(const std::string& file, const std::string& dir, const std::string& owner,
                         std::ostream& log) {
  const fs::path target = fs::absolute(dir).lexically_normal();
  std::error_code ec;
  const std::vector<BackupFile> files = filesOf(file);
  // Either condition leads to restoring record files alone: an installation is already there, or
  // the backup has no orvane.toml to build one from. The owner argument plays no part here.
  if (fs::exists(target / "orvane.toml", ec) || !holdsToml(files)) {
    // Into the installation there: its record files, on its server when it names one.
    std::string url;
    // The installation's present orvane.toml names the server, not the one in the backup; without
    // an installation url stays empty.
    if (fs::exists(target / "orvane.toml", ec)) url = serverUrl(installationIn(dir));
    std::vector<std::string> restored;
    Outcome why = restoreDirectories(file, url, target.string(), restored);
    if (!why.ok()) throw SetupError(why.message());
    log << restored.size() << " directories of record files restored\n";
    return;
  }
  if (owner.empty())
    throw SetupError("give the dictionary owner's name with --dictionary-owner: a backup does not "
                     "hold it");
  NewInstallation made(target);
  made.fill(file, files, [&](std::string toml) { return withOwner(toml, owner); });
  made.keep();
  log << "installation restored: " << (target / "orvane.toml").string() << "\n"
      << "company: " << companyName(target / "orvane.toml") << "\n";
}

void migrateInstallation(const std::string& from, const std::string& to,
                         const std::string& backend, const std::string& url, std::ostream& log) {
  const Installation in = installationIn(from);
  // Any backend other than "postgresql" is handled as SQLite from here on.
  const bool toServer = backend == "postgresql";
  if (toServer && url.empty()) throw SetupError("--backend postgresql needs --url");
  if (!toServer && !url.empty()) throw SetupError("--url is for --backend postgresql");
  if (toServer)
    if (Outcome why = refusedUrl(url); !why.ok()) throw SetupError(why.message());
  Scratch scratch;
  // copy is the source as taken, moved its converted form when one is needed, and check the new
  // installation read back.
  const std::string copy = scratch / "copy", moved = scratch / "moved", check = scratch / "check";
  backupInstallation(from, copy, log);
  std::string source = copy;
  // True when the kinds differ: SQLite to a server compares true with false and converts, a server
  // to a server compares true with true and uses the copy as it is.
  if (toServer != !serverUrl(in).empty()) {
    if (Outcome why = convertBackup(copy, moved, toServer); !why.ok())
      throw SetupError(why.message());
    source = moved;
  }
  const fs::path target = fs::absolute(to).lexically_normal();
  NewInstallation made(target);
  // The owner's name comes from the source installation, as its backup does not hold it. The
  // [recman] table is rebuilt even when the kind stays the same, so that a new url takes effect.
  made.fill(source, filesOf(source), [&](std::string toml) {
    return withBackend(withOwner(toml, in.dictionaryOwner), backend, url);
  });
  stopRecords();
  // The comparison: every record file of the copy against the installation's as copied.
  std::vector<std::string> copied;
  const Installation out = installationIn(target.string());
  if (Outcome why = backupDirectories(serverUrl(out), out.dir, recordDirectories(out), check, copied);
      !why.ok())
    throw SetupError(why.message());
  size_t files = 0, records = 0;
  // The comparison is with copy, not moved, so a record altered by the conversion would show as
  // well. Changes made in the source since the copy was taken do not count as differences.
  if (Outcome why = compareBackups(copy, check, files, records); !why.ok())
    throw SetupError("the copy differs from the installation: " + why.message());
  // Reached only when the comparison found no difference; an exception before this makes the
  // destructor take the new installation away.
  made.keep();
  log << files << " record files, " << records << " records: every one equal in " << target.string()
      << " (" << backend << ")\n";
}

}  // namespace orv
