/*
 * Finds the SQLite databases in a directory that carry the old magic and brings each one's
 * definition, records and owner data into the directory's shared database. The work goes in three
 * passes over one list of names: definitions are read back and empty files created through BTRV,
 * then records are copied over a direct SQLite connection, one transaction a file, and last the
 * old files are unlinked. For reading, an old database is attached under the schema name o, which
 * the SQL of the helpers relies on. A failure returns before the unlinking, so the old files stay
 * as the source for another run.
 */
#include "recman/upgrade.h"

#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "base/bytes.h"
#include "recman/btrv.h"
#include "recman/recdef.h"
#include "recman/recfile.h"

namespace orv {
namespace {

constexpr const char* OldMagic = "orvane-recman";

// Runs sql on c; each row goes to row (column values as the statement gives them).
template <class Row>
int query(sqlite3* c, const std::string& sql, Row row) {
  // Rows reach the callback before the final status is known, so a caller that needs them complete
  // must check the result. The normal end, SQLITE_DONE, is turned into SQLITE_OK; finalizing the
  // null statement of a failed prepare does nothing.
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(c, sql.c_str(), -1, &s, nullptr);
  if (rc == SQLITE_OK)
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) row(s);
  sqlite3_finalize(s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Gives 0 both when the statement fails and when it has no row.
int64_t single(sqlite3* c, const std::string& sql) {
  int64_t v = 0;
  query(c, sql, [&](sqlite3_stmt* s) { v = sqlite3_column_int64(s, 0); });
  return v;
}

std::string textOf(sqlite3_stmt* s, int c) {
  // A NULL column comes back as a null pointer, from which a std::string must not be built.
  const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
  return t ? t : "";
}

// A file of the earlier layout: an SQLite database whose meta table carries the old magic.
bool isOldFile(const std::string& path) {
  // Cheap tests come first, so that SQLite opens only likely files. A database is a whole number
  // of pages of at least 512 bytes: 8192 bytes pass, 700 do not.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 512 ||
      st.st_size % 512 != 0)
    return false;
  // The 16 bytes compared include the literal's closing NUL, which is part of SQLite's file
  // header. A short read leaves zeros in head and fails the comparison.
  char head[16] = {};
  std::ifstream(path, std::ios::binary).read(head, sizeof head);
  if (std::memcmp(head, "SQLite format 3", 16) != 0) return false;
  sqlite3* c = nullptr;
  bool old = false;
  // A database without a meta table makes the query fail, which leaves old false.
  if (sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    query(c, "SELECT v FROM meta WHERE k = 'magic'",
          [&](sqlite3_stmt* s) { old = textOf(s, 0) == OldMagic; });
  sqlite3_close_v2(c);
  return old;
}

// The names come in directory order; upgradeDirectory pairs them by index with their definitions.
// A directory that cannot be opened gives an empty list.
std::vector<std::string> oldFiles(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n[0] == '.' || n == DirectoryDatabase) continue;
    if (isOldFile(dir + "/" + n)) names.push_back(n);
  }
  ::closedir(d);
  return names;
}

// Filled by readOld in the first pass and used by copyRecords in the second, after the old file
// has been closed and attached again.
struct OldFile {
  RecDef def;
  std::string salt, hash;
  int level = 0;
};

// The definition of an old file, read back from its meta and keyseg tables.
Status readOld(sqlite3* c, OldFile& f) {
  // Rebuilds a create buffer, so that parseCreateBuffer does the validation: a 16-byte head with
  // record length at 0, page size at 2 and key count at 4, then 16 bytes for each key segment.
  // Three segments make 64 bytes.
  std::string buf(16, '\0');
  int rc = query(c, "SELECT k, v FROM o.meta", [&](sqlite3_stmt* s) {
    std::string k = textOf(s, 0);
    if (k == "reclen") putI16(buf, 0, int16_t(sqlite3_column_int(s, 1)));
    if (k == "pagesize") putI16(buf, 2, int16_t(sqlite3_column_int(s, 1)));
    if (k == "owner_salt") f.salt = textOf(s, 1);
    if (k == "owner_hash") f.hash = textOf(s, 1);
    if (k == "owner_level") f.level = sqlite3_column_int(s, 1);
  });
  int nkeys = 0;
  if (rc == SQLITE_OK)
    rc =
        query(c, "SELECT pos, len, flags, type, nullval, keyno FROM o.keyseg ORDER BY keyno, segno",
              [&](sqlite3_stmt* s) {
                std::string seg(16, '\0');
                putI16(seg, 0, int16_t(sqlite3_column_int(s, 0)));
                putI16(seg, 2, int16_t(sqlite3_column_int(s, 1)));
                putI16(seg, 4, int16_t(sqlite3_column_int(s, 2)));
                seg[10] = char(sqlite3_column_int(s, 3));
                seg[11] = char(sqlite3_column_int(s, 4));
                // The rows are ordered by key, so the last one leaves the count: segments of keys
                // 0, 0 and 1 end with 2.
                nkeys = sqlite3_column_int(s, 5) + 1;
                buf += seg;
              });
  if (rc != SQLITE_OK) return Status::NotRecordFile;
  buf[4] = char(nkeys);
  return parseCreateBuffer(buf, f.def) == Status::Ok ? Status::Ok : Status::NotRecordFile;
}

// Copies the records of the attached old file o into table tab of the directory's database.
Status copyRecords(sqlite3* c, const OldFile& f, int64_t tab) {
  std::string t = "r" + std::to_string(tab), cols = "id, ver, data", seq = "max(id)";
  std::string counts = "count(*)";
  // The three lists grow together. With key 0 unique and key 1 allowing duplicates, cols ends in
  // "k0, k1, o1", seq is "max(max(id), max(o1))" and counts is "count(*), count(k0),
  // count(DISTINCT k1)". A unique key needs no DISTINCT, since its non-null values already differ.
  for (size_t k = 0; k < f.def.keys.size(); ++k) {
    std::string kc = "k" + std::to_string(k);
    cols += ", " + kc;
    if (f.def.keys[k].dup) {
      std::string oc = "o" + std::to_string(k);
      cols += ", " + oc;
      seq = "max(" + seq + ", max(" + oc + "))";
      counts += ", count(DISTINCT " + kc + ")";
    } else {
      counts += ", count(" + kc + ")";
    }
  }
  if (sqlite3_exec(c,
                   ("INSERT INTO " + t + "(" + cols + ") SELECT " + cols + " FROM o.rec").c_str(),
                   nullptr, nullptr, nullptr) != SQLITE_OK)
    return Status::IoError;
  // Numbers given once stay given: the old file's sequence counts too.
  int64_t last = single(c, "SELECT coalesce(" + seq + ", 0) FROM o.rec");
  // SQLite's sequence table remembers the highest id given even after that record is deleted: with
  // 40 the highest id left and 57 in the sequence, last becomes 57. If the query fails, last keeps
  // the value found in the records.
  query(c, "SELECT seq FROM o.sqlite_sequence WHERE name = 'rec'",
        [&](sqlite3_stmt* s) { last = std::max(last, int64_t(sqlite3_column_int64(s, 0))); });
  int64_t records = 0;
  std::vector<int64_t> unique;
  int rc = query(c, "SELECT " + counts + " FROM o.rec", [&](sqlite3_stmt* s) {
    records = sqlite3_column_int64(s, 0);
    // Column 0 is the record count, so key k's count is in column k + 1.
    for (size_t k = 0; k < f.def.keys.size(); ++k)
      unique.push_back(sqlite3_column_int64(s, int(k) + 1));
  });
  if (rc != SQLITE_OK) return Status::IoError;
  // The counts are stored as 8-byte integers in the machine's own byte order, one for each key in
  // key order.
  std::string blob(unique.size() * 8, '\0');
  if (!unique.empty()) std::memcpy(blob.data(), unique.data(), blob.size());
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(c,
                          "UPDATE files SET seq = ?2, records = ?3, uniq = ?4, owner_salt = ?5,"
                          " owner_hash = ?6, owner_level = ?7 WHERE tab = ?1",
                          -1, &s, nullptr);
  sqlite3_bind_int64(s, 1, tab);
  sqlite3_bind_int64(s, 2, last);
  sqlite3_bind_int64(s, 3, records);
  // SQLITE_STATIC means SQLite makes no copy, so blob and the strings of f must outlive the
  // statement; they do, as it is finalized before the return.
  sqlite3_bind_blob(s, 4, blob.data(), int(blob.size()), SQLITE_STATIC);
  sqlite3_bind_text(s, 5, f.salt.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_text(s, 6, f.hash.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_int(s, 7, f.level);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  sqlite3_finalize(s);
  return rc == SQLITE_DONE ? Status::Ok : Status::IoError;
}

// The path is bound as a parameter, so quotes in a file name need no escaping.
Status attachOld(sqlite3* c, const std::string& path) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(c, "ATTACH ?1 AS o", -1, &s, nullptr);
  sqlite3_bind_text(s, 1, path.c_str(), -1, SQLITE_STATIC);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  sqlite3_finalize(s);
  return rc == SQLITE_DONE ? Status::Ok : Status::IoError;
}

}  // namespace

bool holdsOldLayout(const std::string& dir) {
  return !oldFiles(dir).empty();
}

Status upgradeDirectory(const std::string& dir, std::vector<std::string>& moved) {
  std::vector<std::string> names = oldFiles(dir);
  if (names.empty()) return Status::Ok;
  // The files are made (empty) through the record manager, which makes the directory's
  // database when it is missing; a table left by an interrupted run is made anew.
  std::vector<OldFile> olds(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    // An in-memory connection serves only to attach the old file, so that readOld can address it
    // as o.
    sqlite3* c = nullptr;
    int rc = sqlite3_open(":memory:", &c);
    Status st = rc == SQLITE_OK ? attachOld(c, dir + "/" + names[i]) : Status::IoError;
    if (st == Status::Ok) st = readOld(c, olds[i]);
    sqlite3_close_v2(c);
    if (st != Status::Ok) return st;
    // The path handed to Create ends in a NUL. The new file takes the old one's name, by which the
    // second pass finds its catalog row.
    std::string key = dir + "/" + names[i] + '\0', data = createBuffer(olds[i].def);
    BTRV(Op::Create, st, key, 0, data, 0, 0);
    if (st != Status::Ok) return st;
  }
  Status st = Status::Ok;
  std::string none;
  BTRV(Op::Stop, st, none, 0, none, 0, 0);
  sqlite3* c = nullptr;
  std::string db = dir + "/" + DirectoryDatabase;
  if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(c);
    return Status::IoError;
  }
  // A writer elsewhere is waited for up to 5 seconds; after that BEGIN IMMEDIATE fails and the
  // file's status becomes FileLocked.
  sqlite3_busy_timeout(c, 5000);
  sqlite3_exec(c, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  // A file a transaction: an old one is attached and let go outside of it.
  for (size_t i = 0; i < names.size() && st == Status::Ok; ++i) {
    int64_t tab = 0;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(c, "SELECT tab FROM files WHERE name = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, names[i].c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(s) == SQLITE_ROW) tab = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    // Table number 0 stands for no catalog row found, which ends the run with IoError.
    st = tab ? attachOld(c, dir + "/" + names[i]) : Status::IoError;
    // IMMEDIATE takes the write lock before anything is read or copied, so the wait for other
    // writers falls here and not in the middle of the copy.
    if (st == Status::Ok &&
        sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
      st = Status::FileLocked;
    if (st == Status::Ok) st = copyRecords(c, olds[i], tab);
    if (st == Status::Ok && sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      st = Status::IoError;
    // After a failure before BEGIN there is nothing to roll back or detach; these calls then fail
    // and their results are ignored. DETACH must follow the end of the transaction, since SQLite
    // refuses it inside one.
    if (st != Status::Ok) sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_exec(c, "DETACH o", nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(c);
  if (st != Status::Ok) return st;
  // Reached only when every copy is committed. Deleting a file right after its own copy would
  // leave a later failure with some files moved and not named in moved.
  for (const std::string& n : names) {
    unlink((dir + "/" + n).c_str());
    unlink((dir + "/" + n + "-journal").c_str());
    moved.push_back(n);
  }
  return Status::Ok;
}

}  // namespace orv
