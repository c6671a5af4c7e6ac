/*
 * Creates directory databases, supplies the SQL text for their catalog and record tables, and
 * drops record files. The functions that return SQL only build text for a given schema, so their
 * parameter numbers are a contract with whoever binds them. makeDirectoryDatabase and
 * dropRecordFile instead open a connection of their own and close it before they return. The
 * catalog's tab links a row to its table, which is named r followed by that number.
 */
#include "recman/sqlcatalog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/filemode.h"
#include "recman/recfile.h"
#include "recman/recsql.h"

namespace orv {
namespace {

// The catalog: one row per record file, with the counts Stat reports kept up to date by every
// write, and seq, the last number given to a record or a duplicate's place (numbers are never
// given twice, so a stale position gives 43).
constexpr const char* CatalogSql =
    "CREATE TABLE files(tab INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " file_id INT NOT NULL, def BLOB NOT NULL, owner_salt TEXT NOT NULL DEFAULT '',"
    " owner_hash TEXT NOT NULL DEFAULT '', owner_level INT NOT NULL DEFAULT 0,"
    " seq INT NOT NULL DEFAULT 0, records INT NOT NULL DEFAULT 0, uniq BLOB NOT NULL) STRICT;";

// Flushes the directory itself, since a new name in it may be lost in a crash even when the file's
// own data is on disk.
void syncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

}  // namespace

std::string dirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string uriOf(const std::string& file) {
  static const char* hexDigits = "0123456789ABCDEF";
  std::string u = "file:";
  // Characters such as ? and % have a meaning in a URI and must be escaped to stay part of the
  // path. A space, 0x20, becomes %20; the unsigned type keeps the digit indexes within 0 to 15 for
  // bytes above 0x7F.
  for (unsigned char c : file) {
    if (isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
      u += char(c);
    } else {
      u += '%';
      u += hexDigits[c >> 4];
      u += hexDigits[c & 15];
    }
  }
  return u + "?mode=rw";
}

Status makeDirectoryDatabase(const std::string& dir) {
  std::string file = dir + "/" + DirectoryDatabase;
  struct stat sb {};
  if (::stat(file.c_str(), &sb) == 0) return Status::Ok;
  // The process number keeps two stations from building in the same file; a leftover under that
  // name is removed first.
  std::string tmp = file + ".new" + std::to_string(getpid());
  unlink(tmp.c_str());
  createShared(tmp);
  sqlite3* c = nullptr;
  int rc = sqlite3_open_v2(tmp.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::string sql =
      "PRAGMA journal_mode=DELETE; PRAGMA application_id=" + std::to_string(DirectoryId) +
      "; PRAGMA user_version=" + std::to_string(DirectoryLayout) + "; BEGIN;" + CatalogSql +
      "COMMIT;";
  if (rc == SQLITE_OK) rc = sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close_v2(c);
  // link never replaces an existing name, as rename would, so a database another station made
  // meanwhile stays and EEXIST counts as success. The connection is closed before this, so the
  // linked file is complete.
  if (rc == SQLITE_OK && link(tmp.c_str(), file.c_str()) != 0 && errno != EEXIST)
    rc = SQLITE_CANTOPEN;
  unlink(tmp.c_str());
  if (rc != SQLITE_OK) return Status::IoError;
  syncDir(dir);
  return Status::Ok;
}

std::string liveStatsSql(const std::string& schema) {
  // Setting seq to itself changes no value but makes this a write, so no other connection can
  // alter the counts between this read and the save in the same transaction.
  return "UPDATE " + schema + ".files SET seq = seq WHERE tab = ?1 RETURNING seq, records, uniq";
}

std::string saveStatsSql(const std::string& schema) {
  return "UPDATE " + schema + ".files SET seq = ?2, records = ?3, uniq = ?4 WHERE tab = ?1";
}

std::string readStatsSql(const std::string& schema) {
  return "SELECT records, uniq FROM " + schema + ".files WHERE tab = ?1";
}

std::string catalogRowSql(const std::string& schema) {
  return "SELECT tab, file_id, def, owner_salt, owner_hash, owner_level FROM " + schema +
         ".files WHERE name = ?1";
}

std::string setOwnerSql(const std::string& schema) {
  return "UPDATE " + schema +
         ".files SET owner_salt = ?1, owner_hash = ?2, owner_level = ?3 WHERE tab = ?4";
}

std::string recordTableSql(const std::string& schema, const std::string& t, const RecDef& def) {
  std::string sql = "CREATE TABLE " + schema + "." + t +
                    "(id INTEGER PRIMARY KEY, ver INT NOT NULL, data BLOB NOT NULL";
  for (size_t k = 0; k < def.keys.size(); ++k) {
    sql += ", " + keyColumn('k', int(k)) + " BLOB";
    if (def.keys[k].dup) sql += ", " + keyColumn('o', int(k)) + " INT";
  }
  sql += ") STRICT;";
  // NULL (a null key) is never equal to another, so a unique index holds any number.
  for (size_t k = 0; k < def.keys.size(); ++k) {
    // Key 0 with duplicates in table r5 of schema d1 gives d1.r5x0 ON r5(k0, o0). SQLite wants the
    // schema on the index name and not on the table.
    std::string on = " ON " + t + "(" + keyColumn('k', int(k));
    sql += def.keys[k].dup
               ? "CREATE INDEX " + schema + "." + t + keyColumn('x', int(k)) + on + ", " +
                     keyColumn('o', int(k)) + ");"
               : "CREATE UNIQUE INDEX " + schema + "." + t + keyColumn('x', int(k)) + on + ");";
  }
  return sql;
}

Status dropRecordFile(const std::string& path) {
  sqlite3* c = nullptr;
  std::string db = dirOf(path) + "/" + DirectoryDatabase, name = baseOf(path);
  if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(c);
    return Status::FileNotFound;
  }
  sqlite3_busy_timeout(c, BusyMs);
  int64_t tab = 0;
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(c, "DELETE FROM files WHERE name = ?1 RETURNING tab", -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_STATIC);
    if ((rc = sqlite3_step(s)) == SQLITE_ROW) tab = sqlite3_column_int64(s, 0);
    // RETURNING gives its row at the first step, and the second runs the statement to its end.
    // When no name matched, the second step repeats the delete, which again finds nothing, and tab
    // stays 0.
    rc = sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
  }
  // DROP TABLE fails while a statement is still active on the connection, so this one is finalized
  // first.
  sqlite3_finalize(s);
  if (rc == SQLITE_OK && tab)
    rc = sqlite3_exec(c, ("DROP TABLE r" + std::to_string(tab)).c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(c);
  return rc != SQLITE_OK ? sqliteStatus(rc) : tab ? Status::Ok : Status::FileNotFound;
}

}  // namespace orv
