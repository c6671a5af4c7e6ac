/*
 * Packs the SQLite databases of several directories into one SQLite file, a row per directory with
 * its relative name and whole image, and writes them back. A backup holds all sources in read
 * transactions together before it copies the first. Both directions write a temporary file and
 * rename it over the target, so a failed write leaves the earlier database or backup in place. The
 * application id ties the two together: restore refuses a file without it.
 */
#include "recman/backup.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "recman/recfile.h"
#include "runtime/filemode.h"

namespace orv {
namespace fs = std::filesystem;
namespace {

// What marks a backup file.
constexpr int BackupId = 0x4f52564b;
constexpr auto BackupPatience = std::chrono::seconds(30);

struct Source {
  std::string dir, name;  // host directory, its name in the backup
  sqlite3* db = nullptr;
};

// Also runs between the attempts of readAll, when some handles may still be null: sqlite3_close_v2
// accepts null, and clearing db readies the source to be opened again.
void closeAll(std::vector<Source>& sources) {
  for (Source& s : sources) {
    if (s.db) sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(s.db);
    s.db = nullptr;
  }
}

// Every source in a read transaction at once, so that none of them moves on before the others:
// a transaction over several directories is in all of them or in none. A source that is busy
// lets all go and all are taken again.
bool readAll(std::vector<Source>& sources) {
  auto deadline = std::chrono::steady_clock::now() + BackupPatience;
  for (;;) {
    bool all = true;
    for (Source& s : sources) {
      std::string file = s.dir + "/" + DirectoryDatabase;
      // BEGIN alone takes no lock in SQLite; the SELECT is what starts the read. A failed open may
      // still leave a handle, which closeAll releases.
      if (sqlite3_open_v2(file.c_str(), &s.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
          sqlite3_exec(s.db, "BEGIN; SELECT count(*) FROM files", nullptr, nullptr, nullptr) !=
              SQLITE_OK) {
        all = false;
        break;
      }
    }
    if (all) return true;
    closeAll(sources);
    // Tested after an attempt, so at least one is made; any failure counts as busy and is tried
    // again until the deadline.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string relativeName(const std::string& base, const std::string& dir) {
  std::error_code ec;
  // With base /data, /data/a becomes "a", while /srv/b would be "../srv/b" and is stored as
  // "srv/b", because restoreDirectories refuses absolute names and "..".
  fs::path rel = fs::relative(dir, base, ec);
  if (ec || rel.empty() || *rel.begin() == "..") return fs::path(dir).relative_path().string();
  return rel.string();
}

}  // namespace

std::string backupDirectories(const std::string& base, const std::vector<std::string>& dirs,
                              const std::string& file, std::vector<std::string>& copied) {
  std::vector<Source> sources;
  for (const std::string& d : dirs) {
    struct stat st {};
    if (::stat((d + "/" + DirectoryDatabase).c_str(), &st) == 0)
      sources.push_back({d, relativeName(base, d)});
  }
  if (!readAll(sources)) return "the record files stayed busy; nothing was written";
  // Placed beside the target, since rename works only within one file system; the process id keeps
  // two backups running at once apart.
  std::string tmp = file + ".new" + std::to_string(getpid());
  unlink(tmp.c_str());
  createShared(tmp);
  sqlite3* out = nullptr;
  std::string error;
  if (sqlite3_open(tmp.c_str(), &out) != SQLITE_OK ||
      sqlite3_exec(out,
                   ("PRAGMA application_id=" + std::to_string(BackupId) +
                    "; BEGIN; CREATE TABLE backup(dir TEXT PRIMARY KEY, image BLOB NOT NULL)")
                       .c_str(),
                   nullptr, nullptr, nullptr) != SQLITE_OK)
    error = "cannot write " + file;
  for (Source& s : sources) {
    if (!error.empty()) break;
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(s.db, "main", &size, 0);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(out, "INSERT INTO backup VALUES(?1, ?2)", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, s.name.c_str(), -1, SQLITE_STATIC);
    // SQLITE_STATIC makes SQLite use the image in place, so it is freed only after the statement
    // is finalized.
    sqlite3_bind_blob64(st, 2, image, sqlite3_uint64(size), SQLITE_STATIC);
    if (!image || sqlite3_step(st) != SQLITE_DONE) error = "cannot copy " + s.dir;
    sqlite3_finalize(st);
    sqlite3_free(image);
    copied.push_back(s.dir);
  }
  // The sources are let go before the commit, so their read locks do not last until the output is
  // on disk.
  closeAll(sources);
  if (error.empty() && sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    error = "cannot write " + file;
  sqlite3_close_v2(out);
  if (error.empty() && rename(tmp.c_str(), file.c_str()) != 0) error = "cannot write " + file;
  if (!error.empty()) unlink(tmp.c_str());
  return error;
}

std::string restoreDirectories(const std::string& file, const std::string& base,
                               std::vector<std::string>& restored) {
  sqlite3* in = nullptr;
  if (sqlite3_open_v2(file.c_str(), &in, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(in);
    return "cannot read " + file;
  }
  sqlite3_stmt* s = nullptr;
  std::string error;
  sqlite3_prepare_v2(in, "PRAGMA application_id", -1, &s, nullptr);
  // SQLite reads the file only now, so one that is no database fails here and not at the open.
  if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_int(s, 0) != BackupId)
    error = file + " is not a backup of record files";
  sqlite3_finalize(s);
  s = nullptr;
  if (error.empty() &&
      sqlite3_prepare_v2(in, "SELECT dir, image FROM backup", -1, &s, nullptr) != SQLITE_OK)
    error = "cannot read " + file;
  while (error.empty() && sqlite3_step(s) == SQLITE_ROW) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string name = text ? text : "";
    fs::path rel(name);
    // Nothing of a backup lands outside base.
    bool outside = name.empty() || rel.is_absolute();
    // A name such as "a/../b" is refused as well, though it would end up under base.
    for (const auto& part : rel) outside |= part == "..";
    if (outside) {
      error = file + ": bad directory name " + name;
      break;
    }
    fs::path dir = fs::path(base) / rel;
    std::error_code ec;
    makeSharedDirs(dir, ec);
    std::string target = (dir / DirectoryDatabase).string(), tmp = target + ".restore";
    unlink(tmp.c_str());
    createShared(tmp);
    FILE* out = std::fopen(tmp.c_str(), "wb");
    size_t size = size_t(sqlite3_column_bytes(s, 1));
    // The data is forced to disk before the rename, so that a crash does not leave the database's
    // name on a half-written file.
    bool ok = out && std::fwrite(sqlite3_column_blob(s, 1), 1, size, out) == size &&
              std::fflush(out) == 0 && fsync(fileno(out)) == 0;
    if (out) std::fclose(out);
    if (!ok) error = "cannot write " + tmp;
    // A journal of the file replaced must not be played into the one restored.
    unlink((target + "-journal").c_str());
    // Each directory is replaced on its own: an error ends the loop, and those already listed in
    // restored stay replaced.
    if (error.empty() && rename(tmp.c_str(), target.c_str()) != 0) error = "cannot write " + target;
    if (error.empty()) restored.push_back(dir.string());
  }
  sqlite3_finalize(s);
  sqlite3_close_v2(in);
  return error;
}

}  // namespace orv
