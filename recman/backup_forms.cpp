/*
 * Reads a backup of record files in either form, writes it out in the form asked for, and compares
 * two backups. BackupReader turns each catalog row into an Entry, so the writers and the
 * comparison need not know which form they read. Entries point into databases the reader keeps
 * open, so the reader must outlive their use. Both writers put down a catalog row first and then
 * pass the records through copyRows, which pulls them from eachRow. convertBackup wraps the
 * writing in one transaction and removes the target if any step fails.
 */
#include "recman/backup_forms.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "base/temp_files.h"
#include "base/text.h"
#include "recman/backup.h"
#include "recman/pgcatalog.h"
#include "recman/recdef.h"
#include "recman/recfile.h"
#include "recman/recsql.h"
#include "recman/sqlcatalog.h"

namespace orv {
namespace {

// A record file as a backup holds it: its catalog row, and where its records are.
struct Entry {
  std::string dir, name;
  int64_t fileId = 0, level = 0, seq = 0, records = 0;
  std::string def, salt, hash, uniq;
  RecDef recDef;
  // Borrowed from the BackupReader, which closes it: the backup file itself in server form, a
  // directory's image otherwise.
  sqlite3* db = nullptr;
  std::string table;
};

// Copies the bytes out, because SQLite's pointer ends with the next step of the statement. Zero
// bytes inside are kept; NULL and a zero-length value both give an empty string.
std::string blobOf(sqlite3_stmt* s, int c) {
  const void* p = sqlite3_column_blob(s, c);
  return p ? std::string(static_cast<const char*>(p), size_t(sqlite3_column_bytes(s, c)))
           : std::string();
}

// A statement that finalizes itself.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  // A failed prepare leaves s null. row() then gives false and finalizing does nothing, so the
  // caller tests s where a missing table must be told from an empty one.
  Stmt(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) s = nullptr;
  }
  ~Stmt() { sqlite3_finalize(s); }
  bool row() { return s && sqlite3_step(s) == SQLITE_ROW; }
};

// The record files of a backup of either form, read from its catalog.
class BackupReader {
 public:
  // sqlite3_close_v2 accepts null, so this also holds when open gave up early.
  ~BackupReader() {
    for (sqlite3* db : images_) sqlite3_close_v2(db);
    sqlite3_close_v2(file_);
  }
  Outcome open(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &file_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      return Outcome::failure("cannot read " + file);
    Stmt id(file_, "PRAGMA application_id");
    if (!id.row() || sqlite3_column_int(id.s, 0) != BackupFileId)
      return Outcome::failure(file + " is not a backup of record files");
    // Only the prepare matters: it fails when the table does not exist. An empty server_files
    // table therefore still counts as server form.
    server = Stmt(file_, "SELECT 1 FROM server_files").s != nullptr;
    if (server) {
      Stmt cat(file_,
               "SELECT n, dir, name, file_id, def, owner_salt, owner_hash, owner_level, seq, "
               "records, uniq FROM server_files ORDER BY n");
      while (cat.row()) add(cat.s, blobOf(cat.s, 1), file_);
      return checked(file);
    }
    Stmt dirs(file_, "SELECT dir, image FROM backup ORDER BY dir");
    if (!dirs.s) return Outcome::failure("cannot read " + file);
    while (dirs.row()) {
      sqlite3* db = nullptr;
      sqlite3_open(":memory:", &db);
      // Kept before anything below can fail, so that the destructor closes it on each path out.
      images_.push_back(db);
      const sqlite3_int64 size = sqlite3_column_bytes(dirs.s, 1);
      // The image needs a buffer of its own, as the blob is gone at the next row. It must come
      // from SQLite's allocator, because FREEONCLOSE has SQLite free it, even when
      // sqlite3_deserialize fails.
      auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(size)));
      if (!copy) return Outcome::failure("cannot read " + file);
      std::memcpy(copy, sqlite3_column_blob(dirs.s, 1), size_t(size));
      if (sqlite3_deserialize(db, "main", copy, size, size,
                              SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
          SQLITE_OK)
        return Outcome::failure(file + ": the copy of " + blobOf(dirs.s, 0) + " is damaged");
      // NULL stands in for the directory, which an image does not hold, so that the column numbers
      // add reads are the same for both forms.
      Stmt cat(db,
               "SELECT tab, NULL, name, file_id, def, owner_salt, owner_hash, owner_level, seq, "
               "records, uniq FROM files ORDER BY tab");
      if (!cat.s) return Outcome::failure(file + ": the copy of " + blobOf(dirs.s, 0) + " is damaged");
      while (cat.row()) add(cat.s, blobOf(dirs.s, 0), db);
    }
    return checked(file);
  }

  // Calls row with each record of e in id order; false when the table is not the record
  // manager's own for e's definition.
  template <class F>
  bool eachRow(const Entry& e, F row) const {
    // Columns are named in the order of recordColumns, so column c of a row is
    // recordColumns(e.recDef)[c]. copyRows and rowText count on that.
    std::string cols;
    for (const std::string& c : recordColumns(e.recDef)) cols += (cols.empty() ? "" : ", ") + sqlName(c);
    Stmt s(e.db, "SELECT " + cols + " FROM " + sqlName(e.table) + " ORDER BY id");
    if (!s.s) return false;
    while (s.row()) row(s.s);
    return true;
  }

  bool server = false;
  std::vector<Entry> entries;
  sqlite3* file() const { return file_; }

 private:
  // Column 1 is skipped, since dir comes from the caller. Column 0 gives the table name: 3 makes
  // r3.
  void add(sqlite3_stmt* s, std::string dir, sqlite3* db) {
    Entry e;
    e.dir = std::move(dir);
    e.name = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    e.fileId = sqlite3_column_int64(s, 3), e.def = blobOf(s, 4);
    e.salt = blobOf(s, 5), e.hash = blobOf(s, 6);
    e.level = sqlite3_column_int64(s, 7), e.seq = sqlite3_column_int64(s, 8);
    e.records = sqlite3_column_int64(s, 9), e.uniq = blobOf(s, 10);
    e.db = db;
    e.table = "r" + std::to_string(sqlite3_column_int64(s, 0));
    entries.push_back(std::move(e));
  }
  // Parses the definitions once the rows are read; eachRow and the writers need recDef to know a
  // table's columns. One bad definition refuses the whole backup.
  Outcome checked(const std::string& file) {
    for (Entry& e : entries)
      if (parseCreateBuffer(e.def, e.recDef) != Status::Ok)
        return Outcome::failure(file + ": " + e.dir + "/" + e.name + " has a bad definition");
    return {};
  }
  sqlite3* file_ = nullptr;
  std::vector<sqlite3*> images_;
};

// Takes several statements separated by semicolons and stops at the first that fails.
bool run(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Copies every record of e into table of db (the record manager's columns), binding each
// column as it was read.
bool copyRows(const BackupReader& in, const Entry& e, sqlite3* db, const std::string& table) {
  // Names and marks grow in step: three columns give three names and "?, ?, ?".
  const std::vector<std::string> cols = recordColumns(e.recDef);
  std::string names, marks;
  for (size_t c = 0; c < cols.size(); ++c) {
    names += (c ? ", " : "") + sqlName(cols[c]);
    marks += c ? ", ?" : "?";
  }
  Stmt ins(db, "INSERT INTO " + sqlName(table) + "(" + names + ") VALUES(" + marks + ")");
  bool ok = ins.s != nullptr;
  // eachRow must stand left of &&, because its callback changes ok, which is read afterwards.
  // After a failure, or when the insert was not prepared, the callback passes over the remaining
  // rows.
  ok = in.eachRow(e, [&](sqlite3_stmt* row) {
    if (!ok) return;
    // A statement that has been stepped takes no new bindings until it is reset.
    sqlite3_reset(ins.s);
    for (int c = 0; c < int(cols.size()); ++c)
      sqlite3_bind_value(ins.s, c + 1, sqlite3_column_value(row, c));
    ok = sqlite3_step(ins.s) == SQLITE_DONE;
  }) && ok;
  return ok;
}

bool copyInstallFiles(sqlite3* from, sqlite3* to) {
  Stmt files(from, "SELECT path, mode, data FROM install_files");
  if (!files.s) return true;  // a backup of record files only
  if (!run(to, InstallFilesSql)) return false;
  Stmt ins(to, "INSERT INTO install_files VALUES(?1, ?2, ?3)");
  // Values are bound as read, so their storage types carry over. Result columns count from 0 and
  // parameters from 1.
  while (files.row()) {
    sqlite3_reset(ins.s);
    for (int c = 0; c < 3; ++c) sqlite3_bind_value(ins.s, c + 1, sqlite3_column_value(files.s, c));
    if (sqlite3_step(ins.s) != SQLITE_DONE) return false;
  }
  return true;
}

// The record files as a server's catalog rows and tables.
bool writeServerForm(const BackupReader& in, sqlite3* out) {
  if (!run(out, serverFilesSql())) return false;
  Stmt ins(out,
           "INSERT INTO server_files(n, dir, name, file_id, def, owner_salt, owner_hash, "
           "owner_level, seq, records, uniq) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  // Tables are numbered afresh from 0 in entry order, whatever the source called them: directories
  // with two files and one file give r0, r1 and r2.
  for (size_t n = 0; n < in.entries.size(); ++n) {
    const Entry& e = in.entries[n];
    sqlite3_reset(ins.s);
    sqlite3_bind_int64(ins.s, 1, int64_t(n));
    sqlite3_bind_text(ins.s, 2, e.dir.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(ins.s, 3, e.name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(ins.s, 4, e.fileId);
    // The definition and uniq go in with their length, so zero bytes do not cut them short.
    // SQLITE_STATIC makes no copy, which holds because the entry outlives the step.
    sqlite3_bind_blob(ins.s, 5, e.def.data(), int(e.def.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins.s, 6, e.salt.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(ins.s, 7, e.hash.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(ins.s, 8, e.level);
    sqlite3_bind_int64(ins.s, 9, e.seq);
    sqlite3_bind_int64(ins.s, 10, e.records);
    sqlite3_bind_blob(ins.s, 11, e.uniq.data(), int(e.uniq.size()), SQLITE_STATIC);
    if (sqlite3_step(ins.s) != SQLITE_DONE) return false;
    std::string cols;
    // id, ver and names beginning with o become INTEGER, the others BLOB, an affinity under which
    // SQLite converts nothing: o1 would be INTEGER, k1 BLOB.
    for (const std::string& c : recordColumns(e.recDef))
      cols += (cols.empty() ? "" : ", ") + sqlName(c) +
              (c == "id" || c == "ver" || c[0] == 'o' ? " INTEGER" : " BLOB");
    const std::string table = "r" + std::to_string(n);
    if (!run(out, "CREATE TABLE " + table + "(" + cols + ")") || !copyRows(in, e, out, table))
      return false;
  }
  return true;
}

// The record files as one SQLite database per directory, each made as the record manager
// makes it.
bool writeSqliteForm(const BackupReader& in, sqlite3* out) {
  if (!run(out, "CREATE TABLE backup(dir TEXT PRIMARY KEY, image BLOB NOT NULL)")) return false;
  // Groups the entries by directory and keeps their order within it. The pointers hold because
  // in.entries does not change here.
  std::map<std::string, std::vector<const Entry*>> dirs;
  for (const Entry& e : in.entries) dirs[e.dir].push_back(&e);
  for (const auto& [dir, files] : dirs) {
    const TempDirectory scratch("orv-convert");
    const std::string& tmpl = scratch.path();
    if (tmpl.empty()) return false;
    // The files table filled below comes from this call; nothing here creates it.
    if (makeDirectoryDatabase(tmpl) != Status::Ok) return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open((tmpl + "/" + DirectoryDatabase).c_str(), &db) == SQLITE_OK &&
              run(db, "BEGIN");
    for (const Entry* e : files) {
      // Leaves the loop instead of returning, so that the database is still closed below.
      if (!ok) break;
      Stmt ins(db,
               "INSERT INTO files(name, file_id, def, owner_salt, owner_hash, owner_level, seq, "
               "records, uniq) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
      sqlite3_bind_text(ins.s, 1, e->name.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int64(ins.s, 2, e->fileId);
      sqlite3_bind_blob(ins.s, 3, e->def.data(), int(e->def.size()), SQLITE_STATIC);
      sqlite3_bind_text(ins.s, 4, e->salt.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(ins.s, 5, e->hash.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int64(ins.s, 6, e->level);
      sqlite3_bind_int64(ins.s, 7, e->seq);
      sqlite3_bind_int64(ins.s, 8, e->records);
      sqlite3_bind_blob(ins.s, 9, e->uniq.data(), int(e->uniq.size()), SQLITE_STATIC);
      ok = ins.s && sqlite3_step(ins.s) == SQLITE_DONE;
      // The rowid must be taken before copyRows, whose inserts would replace it. The reader later
      // derives the same name from tab, so a file's number may differ from the one in the source.
      const std::string table = "r" + std::to_string(sqlite3_last_insert_rowid(db));
      ok = ok && run(db, recordTableSql("main", table, e->recDef)) && copyRows(in, *e, db, table);
    }
    ok = ok && run(db, "COMMIT");
    sqlite3_int64 size = 0;
    // Taken after COMMIT, so the image holds the finished rows. On failure it stays null and
    // nothing is put into the backup.
    unsigned char* image = ok ? sqlite3_serialize(db, "main", &size, 0) : nullptr;
    Stmt put(out, "INSERT INTO backup VALUES(?1, ?2)");
    sqlite3_bind_text(put.s, 1, dir.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_blob64(put.s, 2, image, sqlite3_uint64(size), SQLITE_STATIC);
    ok = image && sqlite3_step(put.s) == SQLITE_DONE;
    // Only now, after the step: the blob was bound without a copy. Freeing null does nothing.
    sqlite3_free(image);
    sqlite3_close_v2(db);
    if (!ok) return false;
  }
  return true;
}

// A record's columns as one text, each with its kind, for comparing.
std::string rowText(sqlite3_stmt* row, int ncols) {
  std::string t;
  for (int c = 0; c < ncols; ++c) {
    // Read before the value, since fetching a value may convert it. With the kind in front,
    // integer 7 gives "17" and text "7" gives "37", so they do not compare equal.
    const int type = sqlite3_column_type(row, c);
    t += char('0' + type);
    if (type == SQLITE_INTEGER)
      t += std::to_string(sqlite3_column_int64(row, c));
    else if (type != SQLITE_NULL)
      t += blobOf(row, c);
    t += '\x1f';
  }
  return t;
}

}  // namespace

// Catalog columns without a backupType are left out. The rest must include the names
// writeServerForm inserts, or its statement cannot be prepared.
std::string serverFilesSql() {
  std::string sql = "CREATE TABLE server_files(n INTEGER PRIMARY KEY";
  for (const CatalogColumn& c : catalogColumns())
    if (c.backupType) sql += std::string(", ") + c.name + " " + c.backupType;
  return sql + ")";
}

Outcome convertBackup(const std::string& from, const std::string& to, bool toServer) {
  BackupReader in;
  // The source is opened and checked before the target is removed, so an unreadable source leaves
  // an existing target alone.
  if (Outcome o = in.open(from); !o.ok()) return o;
  ::unlink(to.c_str());
  sqlite3* out = nullptr;
  // Each step runs only if the one before it succeeded, and COMMIT comes last.
  bool ok = sqlite3_open(to.c_str(), &out) == SQLITE_OK &&
            run(out, "PRAGMA application_id=" + std::to_string(BackupFileId) + "; BEGIN") &&
            (toServer ? writeServerForm(in, out) : writeSqliteForm(in, out)) &&
            copyInstallFiles(in.file(), out) && run(out, "COMMIT");
  // sqlite3_open can leave a handle even when it fails, so this runs either way. Closing without
  // COMMIT drops the open transaction.
  sqlite3_close_v2(out);
  if (ok) return {};
  ::unlink(to.c_str());
  return Outcome::failure("cannot write " + to);
}

// Stops at the first difference; files and records then count only what matched before it. File
// ids, seq and the stored records and uniq values are not compared.
Outcome compareBackups(const std::string& a, const std::string& b, size_t& files, size_t& records) {
  files = records = 0;
  BackupReader x, y;
  if (Outcome o = x.open(a); !o.ok()) return o;
  if (Outcome o = y.open(b); !o.ok()) return o;
  auto byName = [](const BackupReader& r) {
    std::map<std::string, const Entry*> m;
    // Names match regardless of case, directories do not: cust in data becomes data/CUST.
    for (const Entry& e : r.entries) m[e.dir + "/" + upper(e.name)] = &e;
    return m;
  };
  const auto xs = byName(x), ys = byName(y);
  // Checking both directions means ys.at below finds each name.
  for (const auto& [name, e] : xs)
    if (!ys.count(name)) return Outcome::failure(name + " is missing");
  for (const auto& [name, e] : ys)
    if (!xs.count(name)) return Outcome::failure(name + " is there too many");
  for (const auto& [name, e] : xs) {
    const Entry& f = *ys.at(name);
    if (e->def != f.def || e->salt != f.salt || e->hash != f.hash || e->level != f.level)
      return Outcome::failure(name + ": its definition or owner name differs");
    // One count serves both sides, as the definitions were just found equal.
    const int ncols = int(recordColumns(e->recDef).size());
    std::vector<std::string> rx, ry;
    if (!x.eachRow(*e, [&](sqlite3_stmt* r) { rx.push_back(rowText(r, ncols)); }) ||
        !y.eachRow(f, [&](sqlite3_stmt* r) { ry.push_back(rowText(r, ncols)); }))
      return Outcome::failure(name + ": its records are not in the columns of a record file");
    // Must come before the loop, which uses one index for both lists.
    if (rx.size() != ry.size())
      return Outcome::failure(name + ": " + std::to_string(rx.size()) + " records against " +
                              std::to_string(ry.size()));
    // The number reported is the place in id order, counted from 1, not the record's id.
    for (size_t i = 0; i < rx.size(); ++i)
      if (rx[i] != ry[i]) return Outcome::failure(name + ": record " + std::to_string(i + 1) + " differs");
    ++files;
    records += rx.size();
  }
  return {};
}

}  // namespace orv
