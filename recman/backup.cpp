#include "recman/backup.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "base/durable_file.h"
#include "base/filemode.h"
#include "base/text.h"
#include "recman/backup_forms.h"
#include "recman/pgcatalog.h"
#include "recman/pgserver.h"
#include "recman/recdef.h"
#include "recman/recfile.h"
#include "recman/recsql.h"

namespace orv {
namespace fs = std::filesystem;
namespace {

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

// A backup file written aside and put in place only when whole.
class BackupOut {
 public:
  explicit BackupOut(const std::string& file)
      : file_(file), tmp_(file + ".new" + std::to_string(getpid())) {
    unlink(tmp_.c_str());
    createShared(tmp_);
    if (sqlite3_open(tmp_.c_str(), &db_) != SQLITE_OK ||
        exec("PRAGMA application_id=" + std::to_string(BackupFileId) + "; BEGIN") != SQLITE_OK)
      error = "cannot write " + file;
  }
  ~BackupOut() {
    sqlite3_close_v2(db_);
    if (!done_) unlink(tmp_.c_str());
  }
  int exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3* db() { return db_; }
  // The installation's other files, in the same transaction as its record files.
  void putFiles(const std::vector<BackupFile>& files) {
    if (!error.empty() || files.empty()) return;
    if (exec(InstallFilesSql) != SQLITE_OK) error = "cannot write " + file_;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO install_files VALUES(?1, ?2, ?3)", -1, &st, nullptr);
    for (const BackupFile& f : files) {
      if (!error.empty()) break;
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, f.path.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int(st, 2, f.mode);
      sqlite3_bind_blob(st, 3, f.data.data(), int(f.data.size()), SQLITE_STATIC);
      if (sqlite3_step(st) != SQLITE_DONE) error = "cannot write " + file_;
    }
    sqlite3_finalize(st);
  }
  // Commits and moves the file into place, unless there was an error.
  void finish() {
    if (error.empty() && exec("COMMIT") != SQLITE_OK) error = "cannot write " + file_;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    if (error.empty() && rename(tmp_.c_str(), file_.c_str()) != 0) error = "cannot write " + file_;
    done_ = error.empty();
  }
  std::string error;

 private:
  std::string file_, tmp_;
  sqlite3* db_ = nullptr;
  bool done_ = false;
};

// The outcome of the work on files that says what went wrong in words (empty: nothing).
Outcome written(const std::string& error) {
  return error.empty() ? Outcome() : Outcome::failure(error);
}

// Whether a relative name from a backup stays inside the directory it is restored under.
bool insideName(const std::string& name) {
  fs::path rel(name);
  bool outside = name.empty() || rel.is_absolute();
  for (const auto& part : rel) outside |= part == "..";
  return !outside;
}

// The columns of a record table: id and version, the image, then per key its image and, with
// duplicates, its order; integers are those named id, ver and o...
bool integerColumn(const std::string& name) {
  return name == "id" || name == "ver" || name[0] == 'o';
}

// The server's record files of dirs, all read in one snapshot, into file: the catalog rows in
// table server_files, the records of each in a table of the same columns.
Outcome backupServer(const std::string& url, const std::string& base,
                     const std::vector<std::string>& dirs, const std::string& file,
                     const std::vector<BackupFile>& files, std::vector<std::string>& copied) {
  Outcome why;
  ServerSession pg(url, why);
  if (!pg.ok()) return why;
  if (Outcome e = pg.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); !e.ok()) return e;
  auto cat = pg.run("SELECT tab, " + carriedColumnNames() + " FROM orv_files ORDER BY dir, uname",
                    {}, why);
  if (!cat) return why;
  BackupOut out(file);
  std::string fileMarks = "?1";
  std::vector<CatalogKind> kinds;
  for (const CatalogColumn& c : catalogColumns()) {
    if (!c.backupType) continue;
    kinds.push_back(c.kind);
    fileMarks += ",?" + std::to_string(kinds.size() + 1);
  }
  if (out.error.empty() && out.exec(serverFilesSql()) != SQLITE_OK)
    out.error = "cannot write " + file;
  const int dirColumn = carriedColumn("dir");
  const std::set<std::string> wanted(dirs.begin(), dirs.end());
  std::set<std::string> seen;
  for (int i = 0; out.error.empty() && i < PQntuples(cat.get()); ++i) {
    const std::string dir = resultBytes(cat.get(), i, 1);
    if (!wanted.count(dir)) continue;
    if (seen.insert(dir).second) copied.push_back(dir);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(out.db(), ("INSERT INTO server_files VALUES(" + fileMarks + ")").c_str(), -1,
                       &st, nullptr);
    sqlite3_bind_int64(st, 1, i);
    // The directory goes in relative to base; column c of the catalog's is result column c + 1.
    for (int c = 0; c < int(kinds.size()); ++c) {
      const std::string v =
          c == dirColumn ? relativeName(base, dir) : resultBytes(cat.get(), i, c + 1);
      if (kinds[size_t(c)] == CatalogKind::Int)
        sqlite3_bind_int64(st, c + 2, resultInt(cat.get(), i, c + 1));
      else if (kinds[size_t(c)] == CatalogKind::Text)
        sqlite3_bind_text(st, c + 2, v.c_str(), -1, SQLITE_TRANSIENT);
      else
        sqlite3_bind_blob(st, c + 2, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(st) != SQLITE_DONE) out.error = "cannot write " + file;
    sqlite3_finalize(st);

    auto rows = pg.run(
        "SELECT * FROM r" + std::to_string(resultInt(cat.get(), i, 0)) + " ORDER BY id", {}, why);
    if (!rows) return why;
    const int ncols = PQnfields(rows.get());
    std::string cols, marks;
    for (int c = 0; c < ncols; ++c) {
      std::string col = PQfname(rows.get(), c);
      cols += (c ? ", " : "") + sqlName(col) + (integerColumn(col) ? " INTEGER" : " BLOB");
      marks += (c ? ", ?" : "?");
    }
    const std::string table = "r" + std::to_string(i);
    if (out.error.empty() && out.exec("CREATE TABLE " + table + "(" + cols + ")") != SQLITE_OK)
      out.error = "cannot write " + file;
    st = nullptr;
    sqlite3_prepare_v2(out.db(), ("INSERT INTO " + table + " VALUES(" + marks + ")").c_str(), -1,
                       &st, nullptr);
    for (int r = 0; out.error.empty() && r < PQntuples(rows.get()); ++r) {
      sqlite3_reset(st);
      for (int c = 0; c < ncols; ++c) {
        if (PQgetisnull(rows.get(), r, c))
          sqlite3_bind_null(st, c + 1);
        else if (integerColumn(PQfname(rows.get(), c)))
          sqlite3_bind_int64(st, c + 1, resultInt(rows.get(), r, c));
        else
          sqlite3_bind_blob(st, c + 1, PQgetvalue(rows.get(), r, c), PQgetlength(rows.get(), r, c),
                            SQLITE_TRANSIENT);
      }
      if (sqlite3_step(st) != SQLITE_DONE) out.error = "cannot write " + file;
    }
    sqlite3_finalize(st);
  }
  (void)pg.exec("COMMIT");
  out.putFiles(files);
  out.finish();
  return written(out.error);
}

// The columns of table r and n of a backup, in their order; none when it has no such table.
std::vector<std::string> backupColumns(sqlite3* in, int64_t n) {
  std::vector<std::string> cols;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(in, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", -1, &s, nullptr);
  const std::string table = "r" + std::to_string(n);
  sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_STATIC);
  while (sqlite3_step(s) == SQLITE_ROW)
    cols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  return cols;
}

// The record files of a backup of server files back onto the server of url, under base, in
// one transaction: the files each directory of the backup held are dropped first.
Outcome restoreServer(sqlite3* in, const std::string& file, const std::string& url,
                      const std::string& base, std::vector<std::string>& restored) {
  // A catalog row as the backup carries it: its number there and its columns' values.
  struct Entry {
    int64_t n;
    std::vector<PgValue> values;
    std::string dir, name, def;
  };
  std::vector<Entry> entries;
  std::vector<CatalogKind> kinds;
  for (const CatalogColumn& c : catalogColumns())
    if (c.backupType) kinds.push_back(c.kind);
  const size_t dirAt = size_t(carriedColumn("dir")), nameAt = size_t(carriedColumn("name")),
               defAt = size_t(carriedColumn("def"));
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(
      in, ("SELECT n, " + carriedColumnNames() + " FROM server_files ORDER BY n").c_str(), -1, &s,
      nullptr);
  auto col = [&](int c) {
    const void* p = sqlite3_column_blob(s, c);
    return p ? std::string(static_cast<const char*>(p), size_t(sqlite3_column_bytes(s, c)))
             : std::string();
  };
  while (sqlite3_step(s) == SQLITE_ROW) {
    Entry e{sqlite3_column_int64(s, 0),
            {},
            col(int(dirAt) + 1),
            col(int(nameAt) + 1),
            col(int(defAt) + 1)};
    for (size_t c = 0; c < kinds.size(); ++c)
      e.values.push_back(kinds[c] == CatalogKind::Int
                             ? PgValue{std::to_string(sqlite3_column_int64(s, int(c) + 1))}
                             : PgValue{col(int(c) + 1), kinds[c] == CatalogKind::Bytes});
    entries.push_back(std::move(e));
  }
  sqlite3_finalize(s);
  std::map<std::string, std::string> dirs;  // name in the backup -> host directory
  std::vector<RecDef> defs;
  // Everything the backup names is checked before anything changes: its directories stay
  // under base, its definitions read, and each table holds exactly the columns the record
  // manager makes for its definition (no name from the file ever reaches a statement).
  for (const Entry& e : entries) {
    if (!insideName(e.dir))
      return Outcome::failure(file + ": bad directory name " + e.dir + "; nothing was changed");
    dirs[e.dir] = (fs::path(base) / e.dir).lexically_normal().string();
    RecDef def;
    if (parseCreateBuffer(e.def, def) != Status::Ok)
      return Outcome::failure(file + ": a file of " + e.dir +
                              " has a bad definition; nothing was changed");
    if (backupColumns(in, e.n) != recordColumns(def))
      return Outcome::failure(file + ": the records of " + e.dir + "/" + e.name +
                              " are not in the columns of a record file; nothing was changed");
    defs.push_back(def);
  }
  Outcome why;
  ServerSession pg(url, why);
  if (!pg.ok()) return why;
  // Files go only into directories that exist, on the server as on SQLite.
  for (const auto& [name, dir] : dirs) {
    std::error_code ec;
    if (!makeSharedDirs(dir, ec))
      return Outcome::failure("cannot create the directory " + dir + ": " + ec.message());
  }
  if (Outcome e = pg.exec("BEGIN"); !e.ok()) return e;
  for (const auto& [name, dir] : dirs) {
    auto r = pg.run("DELETE FROM orv_files WHERE dir = $1 RETURNING tab", {{dir}}, why);
    for (int i = 0; r && why.ok() && i < PQntuples(r.get()); ++i)
      why = pg.exec("DROP TABLE r" + std::to_string(resultInt(r.get(), i, 0)));
    if (why.ok()) restored.push_back(dir);
  }
  for (size_t ei = 0; ei < entries.size(); ++ei) {
    if (!why.ok()) break;
    const Entry& e = entries[ei];
    const RecDef& def = defs[ei];
    // The row goes in under the host directory, with its name in capitals made again.
    std::vector<PgValue> row = e.values;
    row[dirAt] = {dirs[e.dir]};
    row.push_back({upper(e.name)});
    std::string marks;
    for (size_t v = 1; v <= row.size(); ++v) marks += (v > 1 ? ", $" : "$") + std::to_string(v);
    auto r = pg.run("INSERT INTO orv_files(" + carriedColumnNames() + ", uname) VALUES(" + marks +
                        ") RETURNING tab",
                    row, why);
    if (!r) break;
    const int64_t tab = resultInt(r.get(), 0, 0);
    for (const std::string& sql : recordTableSql(tab, def))
      if (why.ok()) why = pg.exec(sql);
    const std::vector<std::string> names = recordColumns(def);
    const int ncols = int(names.size());
    std::string cols;
    for (const std::string& c : names) cols += (cols.empty() ? "" : ", ") + sqlName(c);
    sqlite3_prepare_v2(in, ("SELECT " + cols + " FROM r" + std::to_string(e.n)).c_str(), -1, &s,
                       nullptr);
    // Records go in many to a statement: one round trip each would make a large file slow.
    const size_t perStatement = size_t(std::max(1, 20000 / std::max(ncols, 1)));
    std::vector<PgValue> values;
    auto flush = [&] {
      if (values.empty() || !why.ok()) return;
      std::string sql = "INSERT INTO r" + std::to_string(tab) + "(" + cols + ") VALUES";
      for (size_t v = 0; v < values.size(); ++v)
        sql += (v % size_t(ncols) == 0 ? (v ? "), ($" : "($") : ", $") + std::to_string(v + 1);
      pg.run(sql + ")", values, why);
      values.clear();
    };
    while (why.ok() && sqlite3_step(s) == SQLITE_ROW) {
      for (int c = 0; c < ncols; ++c) {
        if (sqlite3_column_type(s, c) == SQLITE_NULL)
          values.push_back({"", false, true});
        else if (integerColumn(names[size_t(c)]))
          values.push_back({std::to_string(sqlite3_column_int64(s, c))});
        else
          values.push_back({col(c), true});
      }
      if (values.size() >= perStatement * size_t(ncols)) flush();
    }
    flush();
    sqlite3_finalize(s);
  }
  if (why.ok()) why = pg.exec("COMMIT");
  if (!why.ok()) {
    (void)pg.exec("ROLLBACK");
    restored.clear();
  }
  return why;
}

// Whether the database file at path is whole (a damaged image in a backup is not put in place).
bool wholeDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
       sqlite3_step(st) == SQLITE_ROW &&
       std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  return ok;
}

// Brings the live database at path back to its last commit when a writer died in a
// transaction (its hot journal is played back by SQLite itself, never deleted): the file
// replaced next must not leave a journal that belongs to another file. Empty, or why not.
std::string settleJournal(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path + "-journal", ec)) return "";
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) sqlite3_busy_timeout(db, 5000);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  std::string why = rc == SQLITE_OK ? "" : sqlite3_errstr(rc);
  sqlite3_close_v2(db);
  if (why.empty() && fs::exists(path + "-journal", ec) && fs::file_size(path + "-journal", ec) > 0)
    why = "its journal of an unfinished transaction could not be played back";
  return why;
}

// "A, B" of the directories' names.
std::string nameList(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The SQLite databases of a backup back under base. Nothing of the installation changes until
// every directory's new database is written whole and synced beside the one it replaces; then
// each directory's database is replaced by one rename, which a crash leaves done or not done.
// On failure the message says which directories were replaced and which are as before.
std::string restoreSqlite(sqlite3* in, const std::string& file, const std::string& base,
                          std::vector<std::string>& restored) {
  struct Dir {
    std::string name;
    fs::path dir;
    std::string target, tmp;
  };
  std::vector<Dir> dirs;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(in, "SELECT dir FROM backup ORDER BY dir", -1, &s, nullptr) != SQLITE_OK)
    return "cannot read " + file;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string name = text ? text : "";
    // Nothing of a backup lands outside base.
    if (!insideName(name)) {
      sqlite3_finalize(s);
      return file + ": bad directory name " + name + "; nothing was changed";
    }
    fs::path dir = (fs::path(base) / name).lexically_normal();
    dirs.push_back({name, dir, (dir / DirectoryDatabase).string(),
                    (dir / DirectoryDatabase).string() + ".restore"});
  }
  sqlite3_finalize(s);

  std::vector<fs::path> made;  // directories this restore created
  auto takeBack = [&](size_t from) {
    std::error_code ec;
    for (size_t i = from; i < dirs.size(); ++i) ::unlink(dirs[i].tmp.c_str());
    for (auto it = made.rbegin(); it != made.rend(); ++it) fs::remove(*it, ec);
  };
  std::vector<std::string> all;
  for (const Dir& d : dirs) all.push_back(d.dir.string());
  const std::string unchanged = "; nothing was changed: " + nameList(all) + " as before";
  sqlite3_prepare_v2(in, "SELECT image FROM backup WHERE dir = ?1", -1, &s, nullptr);
  std::string error;
  for (const Dir& d : dirs) {
    std::error_code ec;
    if (!makeSharedDirs(d.dir, ec, &made)) {
      error = "cannot create the directory " + d.dir.string() + ": " + ec.message();
      break;
    }
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, d.name.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(s) != SQLITE_ROW) {
      error = "cannot read " + file;
      break;
    }
    ::unlink(d.tmp.c_str());
    std::string why = writeSynced(
        d.tmp, std::string_view(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                                size_t(sqlite3_column_bytes(s, 0))));
    if (why.empty() && !syncDirectory(d.dir)) why = std::strerror(errno);
    if (!why.empty()) {
      error = "cannot write " + d.tmp + ": " + why;
      break;
    }
    if (!wholeDatabase(d.tmp)) {
      error = file + ": the copy of " + d.name + " is damaged";
      break;
    }
  }
  sqlite3_finalize(s);
  if (!error.empty()) {
    takeBack(0);
    return error + unchanged;
  }
  for (size_t i = 0; i < dirs.size(); ++i) {
    const Dir& d = dirs[i];
    std::string why = settleJournal(d.target);
    if (why.empty() && ::rename(d.tmp.c_str(), d.target.c_str()) != 0) why = std::strerror(errno);
    if (why.empty() && !syncDirectory(d.dir)) why = std::strerror(errno);
    if (!why.empty()) {
      takeBack(i);
      std::vector<std::string> rest(all.begin() + long(i), all.end());
      return "cannot replace " + d.target + ": " + why +
             "; replaced: " + (restored.empty() ? "none" : nameList(restored)) +
             "; as before: " + nameList(rest);
    }
    restored.push_back(d.dir.string());
  }
  return "";
}

// Whether the backup database has a table of that name.
bool hasTable(sqlite3* db, const char* name) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &s,
                     nullptr);
  sqlite3_bind_text(s, 1, name, -1, SQLITE_STATIC);
  bool found = sqlite3_step(s) == SQLITE_ROW;
  sqlite3_finalize(s);
  return found;
}

}  // namespace

Outcome backupDirectories(const std::string& url, const std::string& base,
                          const std::vector<std::string>& dirs, const std::string& file,
                          std::vector<std::string>& copied, const std::vector<BackupFile>& files) {
  if (!url.empty()) return backupServer(url, base, dirs, file, files, copied);
  std::vector<Source> sources;
  for (const std::string& d : dirs) {
    struct stat st {};
    if (::stat((d + "/" + DirectoryDatabase).c_str(), &st) == 0)
      sources.push_back({d, relativeName(base, d)});
  }
  if (!readAll(sources))
    return {Status::FileLocked, "the record files stayed busy; nothing was written"};
  BackupOut out(file);
  if (out.error.empty() &&
      out.exec("CREATE TABLE backup(dir TEXT PRIMARY KEY, image BLOB NOT NULL)") != SQLITE_OK)
    out.error = "cannot write " + file;
  for (Source& s : sources) {
    if (!out.error.empty()) break;
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(s.db, "main", &size, 0);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(out.db(), "INSERT INTO backup VALUES(?1, ?2)", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, s.name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_blob64(st, 2, image, sqlite3_uint64(size), SQLITE_STATIC);
    if (!image || sqlite3_step(st) != SQLITE_DONE) out.error = "cannot copy " + s.dir;
    sqlite3_finalize(st);
    sqlite3_free(image);
    copied.push_back(s.dir);
  }
  closeAll(sources);
  out.putFiles(files);
  out.finish();
  return written(out.error);
}

Outcome backupFiles(const std::string& file, std::vector<BackupFile>& files) {
  sqlite3* in = nullptr;
  Outcome why;
  if (sqlite3_open_v2(file.c_str(), &in, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    why = Outcome::failure("cannot read " + file);
  sqlite3_stmt* s = nullptr;
  if (why.ok() && hasTable(in, "install_files"))
    sqlite3_prepare_v2(in, "SELECT path, mode, data FROM install_files ORDER BY path", -1, &s,
                       nullptr);
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    const void* p = sqlite3_column_blob(s, 2);
    BackupFile f{reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                 sqlite3_column_int(s, 1),
                 p ? std::string(static_cast<const char*>(p), size_t(sqlite3_column_bytes(s, 2)))
                   : std::string()};
    // Nothing of a backup lands outside the installation.
    if (!insideName(f.path)) {
      why = Outcome::failure(file + ": bad file name " + f.path);
      break;
    }
    files.push_back(std::move(f));
  }
  sqlite3_finalize(s);
  sqlite3_close_v2(in);
  return why;
}

Outcome restoreDirectories(const std::string& file, const std::string& url, const std::string& base,
                           std::vector<std::string>& restored) {
  sqlite3* in = nullptr;
  if (sqlite3_open_v2(file.c_str(), &in, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(in);
    return Outcome::failure("cannot read " + file);
  }
  sqlite3_stmt* s = nullptr;
  std::string error;
  sqlite3_prepare_v2(in, "PRAGMA application_id", -1, &s, nullptr);
  if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_int(s, 0) != BackupFileId)
    error = file + " is not a backup of record files";
  sqlite3_finalize(s);
  s = nullptr;
  const bool server = error.empty() && hasTable(in, "server_files");
  if (error.empty() && server != !url.empty())
    error = server ? file +
                         " holds record files of a PostgreSQL server; restore it into an "
                         "installation whose orvane.toml names one"
                   : file +
                         " holds SQLite record files; restore it into an installation that "
                         "keeps them in SQLite";
  Outcome why = written(error);
  if (why.ok() && server) why = restoreServer(in, file, url, base, restored);
  if (why.ok() && !server) why = written(restoreSqlite(in, file, base, restored));
  sqlite3_close_v2(in);
  return why;
}

}  // namespace orv
