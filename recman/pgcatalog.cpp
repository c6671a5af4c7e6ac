/*
 * Keeps the catalog table orv_files, one row per record file, and builds the SQL for each file's
 * own table, which is named after the row's tab number. A path becomes a directory through
 * catalogDirOf, and directory plus upper-cased name find the row; from then on tab alone
 * identifies the file. Counters are read under a row lock, changed in memory and written back
 * whole. Apart from makeCatalog, nothing here begins or commits a transaction, so the locks and
 * the multi-statement steps rely on the caller's.
 */
#include "recman/pgcatalog.h"

#include <cstring>
#include <filesystem>

#include "base/sha256.h"
#include "base/text.h"

namespace orv {
namespace {

// The advisory lock that serialises making the catalog (a key of its own space).
constexpr const char* CatalogLock = "SELECT pg_advisory_xact_lock(1330796109)";

std::string catalogTableSql() {
  std::string sql = "CREATE TABLE IF NOT EXISTS orv_files(tab BIGSERIAL PRIMARY KEY";
  for (const CatalogColumn& c : catalogColumns())
    sql += std::string(", ") + c.name + " " + c.serverType;
  // One row per directory and upper-cased name: a second insert of a name differing only in letter
  // case fails here.
  return sql + ", UNIQUE(dir, uname))";
}

}  // namespace

// The order here is the order of the table's columns and, less those with a null backupType, of
// the carried ones. uname is not carried because upper(name) gives it again.
const std::vector<CatalogColumn>& catalogColumns() {
  static const std::vector<CatalogColumn> columns{
      {"dir", "TEXT NOT NULL", "TEXT NOT NULL", CatalogKind::Text},
      {"name", "TEXT NOT NULL", "TEXT NOT NULL", CatalogKind::Text},
      {"uname", "TEXT NOT NULL", nullptr, CatalogKind::Text},
      {"file_id", "BIGINT NOT NULL", "INTEGER", CatalogKind::Int},
      {"def", "BYTEA NOT NULL", "BLOB", CatalogKind::Bytes},
      {"owner_salt", "TEXT NOT NULL DEFAULT ''", "TEXT", CatalogKind::Text},
      {"owner_hash", "TEXT NOT NULL DEFAULT ''", "TEXT", CatalogKind::Text},
      {"owner_level", "INT NOT NULL DEFAULT 0", "INTEGER", CatalogKind::Int},
      {"seq", "BIGINT NOT NULL DEFAULT 0", "INTEGER", CatalogKind::Int},
      {"records", "BIGINT NOT NULL DEFAULT 0", "INTEGER", CatalogKind::Int},
      {"uniq", "BYTEA NOT NULL", "BLOB", CatalogKind::Bytes},
  };
  return columns;
}

std::string carriedColumnNames() {
  std::string out;
  for (const CatalogColumn& c : catalogColumns())
    if (c.backupType) out += (out.empty() ? "" : ", ") + std::string(c.name);
  return out;
}

// Counts carried columns only, so the result is the position within carriedColumnNames(): dir 0,
// name 1, file_id 2, as uname is skipped. uname itself gives -1, like an unknown name.
int carriedColumn(std::string_view name) {
  int i = 0;
  for (const CatalogColumn& c : catalogColumns()) {
    if (!c.backupType) continue;
    if (name == c.name) return i;
    ++i;
  }
  return -1;
}

Outcome makeCatalog(const PgSession& s) {
  // A clerk's login may read and write records without the right to create tables: the
  // catalog is made only where it is not there yet.
  Status st;
  PgResult there = s.run("SELECT to_regclass('orv_files') IS NOT NULL", {}, st);
  if (st == Status::Ok && there.i64(0, 0)) return {};
  if (st == Status::Ok) st = s.exec("BEGIN");
  // The lock lasts until the transaction ends, so it must follow BEGIN. Without it, two sessions
  // starting together could both find no table, and one CREATE could fail despite IF NOT EXISTS.
  if (st == Status::Ok) st = s.exec(CatalogLock);
  if (st == Status::Ok) st = s.exec(catalogTableSql());
  if (st == Status::Ok) st = s.exec("COMMIT");
  if (st == Status::Ok) return {};
  // Built before the ROLLBACK, so that the message tells of the statement that failed.
  Outcome why(st, "the record server refused to make the record files' catalog: " + s.lastError());
  if (!s.isGone()) (void)s.exec("ROLLBACK");
  return why;
}

// Works on the text alone, without touching the disk: "/data/co1/../co2/ARTITL" gives "/data/co2".
// Spellings that differ through a symbolic link stay different directories.
std::string catalogDirOf(const std::string& path) {
  std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  return p.parent_path().string();
}

// Takes no lock. tab, fileId and the owner fields are already filled in when an unreadable
// definition gives NotRecordFile.
Status loadEntry(const PgSession& s, const std::string& dir, const std::string& name, int64_t& tab,
                 uint32_t& fileId, RecFileInfo& info) {
  Status st;
  PgResult r = s.run(
      "SELECT tab, file_id, def, owner_salt, owner_hash, owner_level FROM orv_files"
      " WHERE dir = $1 AND uname = $2",
      {pgText(dir), pgText(upper(name))}, st);
  if (st != Status::Ok) return st;
  if (r.rows() != 1) return Status::FileNotFound;
  tab = r.i64(0, 0);
  fileId = uint32_t(r.i64(0, 1));
  info.ownerSalt = r.str(0, 3);
  info.ownerHash = r.str(0, 4);
  info.ownerLevel = int(r.i64(0, 5));
  if (parseCreateBuffer(r.str(0, 2), info.def) != Status::Ok) return Status::NotRecordFile;
  return Status::Ok;
}

// A missing entry is Ok with tab 0, which BIGSERIAL, counting from 1, never hands out. A found row
// stays locked until the transaction ends; a missing one locks nothing.
Status findEntry(const PgSession& s, const std::string& dir, const std::string& name,
                 int64_t& tab) {
  Status st;
  PgResult r = s.run("SELECT tab FROM orv_files WHERE dir = $1 AND uname = $2 FOR UPDATE",
                     {pgText(dir), pgText(upper(name))}, st);
  tab = st == Status::Ok && r.rows() ? r.i64(0, 0) : 0;
  return st;
}

// Both statements belong in one transaction, else a failed DELETE would leave an entry whose table
// is gone.
Status dropEntry(const PgSession& s, int64_t tab) {
  Status st = s.exec("DROP TABLE " + recordTableName(tab));
  if (st == Status::Ok) s.run("DELETE FROM orv_files WHERE tab = $1", {pgNum(tab)}, st);
  return st;
}

Status addEntry(const PgSession& s, const std::string& dir, const std::string& name,
                const RecDef& def, int64_t& tab) {
  uint32_t fileId = 0;
  std::string idBytes = randomBytes(4);
  std::memcpy(&fileId, idBytes.data(), 4);
  // Brings the id into 0..2147483646, so it also fits a signed 32-bit number; 0x80000000, for
  // example, becomes 1.
  fileId %= 0x7fffffff;
  Status st;
  // The row goes in first because its tab names the table and indexes made next. The unique counts
  // start as one zero per key.
  PgResult r = s.run(
      "INSERT INTO orv_files(dir, name, uname, file_id, def, uniq) VALUES($1, $2, $3, $4, $5, "
      "$6) RETURNING tab",
      {pgText(dir), pgText(name), pgText(upper(name)), pgNum(fileId), pgBytes(createBuffer(def)),
       pgBytes(uniqueBlob(std::vector<int64_t>(def.keys.size(), 0)))},
      st);
  if (st != Status::Ok) return st;
  tab = r.i64(0, 0);
  for (const std::string& sql : recordTableSql(tab, def))
    if (st == Status::Ok) st = s.exec(sql);
  return st;
}

// Locking in tab order keeps two transactions that want the same files from each holding a row the
// other waits for. Tabs 3 and 7 are sent as "{3,7}"; an empty list, "{}", matches no row.
PgStmt lockEntriesStmt(const std::vector<int64_t>& tabs) {
  std::string list = "{";
  for (int64_t t : tabs) list += (list.size() > 1 ? "," : "") + std::to_string(t);
  return {"SELECT tab, seq, records, uniq FROM orv_files WHERE tab = ANY(CAST($1 AS BIGINT[])) "
          "ORDER BY tab FOR UPDATE",
          {pgText(list + "}")}};
}

// Reads columns by position, so it must match the SELECT of lockEntriesStmt. A tab without a row
// yields no pair, so the result can be shorter than the list asked for.
std::vector<std::pair<int64_t, Stats>> lockedEntries(const PgResult& r,
                                                     const std::map<int64_t, size_t>& nkeys) {
  std::vector<std::pair<int64_t, Stats>> got;
  for (int i = 0; i < r.rows(); ++i) {
    Stats stats;
    const int64_t tab = r.i64(i, 0);
    auto n = nkeys.find(tab);
    stats.seq = r.i64(i, 1);
    stats.records = r.i64(i, 2);
    stats.unique = uniqueOf(r.str(i, 3), n == nkeys.end() ? 0 : n->second);
    stats.live = true;
    got.emplace_back(tab, std::move(stats));
  }
  return got;
}

Status lockStats(const PgSession& s, int64_t tab, size_t nkeys, Stats& stats) {
  Status st;
  PgResult r =
      s.run("SELECT seq, records, uniq FROM orv_files WHERE tab = $1 FOR UPDATE", {pgNum(tab)}, st);
  if (st != Status::Ok) return st;
  if (r.rows() != 1) return Status::FileNotFound;
  stats.seq = r.i64(0, 0);
  stats.records = r.i64(0, 1);
  stats.unique = uniqueOf(r.str(0, 2), nkeys);
  // Marked live only once the row is locked and read; on failure stats is left as it was.
  stats.live = true;
  return Status::Ok;
}

// Writes absolute values, not increments: the row must have stayed locked since they were read, or
// another session's changes would be overwritten.
PgStmt saveStatsStmt(int64_t tab, const Stats& stats) {
  return {"UPDATE orv_files SET seq = $2, records = $3, uniq = $4 WHERE tab = $1",
          {pgNum(tab), pgNum(stats.seq), pgNum(stats.records), pgBytes(uniqueBlob(stats.unique))}};
}

// Reads without a lock, so the counts may be outdated as soon as they arrive; lockStats is the one
// to use before changing them.
Status readCounts(const PgSession& s, int64_t tab, size_t nkeys, int64_t& records,
                  std::vector<int64_t>& unique) {
  Status st;
  PgResult r = s.run("SELECT records, uniq FROM orv_files WHERE tab = $1", {pgNum(tab)}, st);
  if (st != Status::Ok) return st;
  if (r.rows() != 1) return Status::FileNotFound;
  records = r.i64(0, 0);
  unique = uniqueOf(r.str(0, 1), nkeys);
  return Status::Ok;
}

// A tab without a row changes nothing and still gives Ok.
Status setOwnerRow(const PgSession& s, int64_t tab, const std::string& salt,
                   const std::string& hash, int level) {
  Status st;
  s.run("UPDATE orv_files SET owner_salt = $1, owner_hash = $2, owner_level = $3 WHERE tab = $4",
        {pgText(salt), pgText(hash), pgNum(level), pgNum(tab)}, st);
  return st;
}

std::string recordTableName(int64_t tab) {
  return pgQuotedName("r" + std::to_string(tab));
}

// The table comes first, as the indexes name it. Only a key with duplicates gets an order column,
// and its index on (key, order) yields equal keys in that order. Two keys, the second with
// duplicates, make three key columns and three statements.
std::vector<std::string> recordTableSql(int64_t tab, const RecDef& def) {
  std::string t = "r" + std::to_string(tab);
  std::string sql =
      "CREATE TABLE " + pgQuotedName(t) + "(id BIGINT PRIMARY KEY, ver BIGINT NOT NULL, data BYTEA";
  for (size_t k = 0; k < def.keys.size(); ++k) {
    sql += ", " + keyColumn('k', int(k)) + " BYTEA";
    if (def.keys[k].dup) sql += ", " + keyColumn('o', int(k)) + " BIGINT";
  }
  std::vector<std::string> out{sql + ")"};
  // NULL (a null key) is never equal to another, so a unique index holds any number.
  for (size_t k = 0; k < def.keys.size(); ++k) {
    std::string kc = keyColumn('k', int(k));
    std::string ix = pgQuotedName(t + keyColumn('x', int(k)));
    out.push_back(def.keys[k].dup
                      ? "CREATE INDEX " + ix + " ON " + pgQuotedName(t) + "(" + kc + ", " +
                            keyColumn('o', int(k)) + ")"
                      : "CREATE UNIQUE INDEX " + ix + " ON " + pgQuotedName(t) + "(" + kc + ")");
  }
  return out;
}

}  // namespace orv
