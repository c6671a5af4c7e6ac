/*
 * Stores each record file as an SQLite database and attaches it to one shared connection, so that
 * a transaction can span several files. A handle is an index into files_; operations on records go
 * through ready, which attaches a file again if it was detached to make room, and then run
 * statements kept per file. Writes check the record's version, and a transaction that SQLite ended
 * by itself blocks further writes until commit or rollback clears txnLost_. Record locks and the
 * signals between waiting stations lie outside SQLite, in locks_. sqliteStore opens the connection
 * everything depends on.
 */
#include "runtime/recfile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "runtime/btrv.h"
#include "runtime/bytes.h"
#include "runtime/filemode.h"
#include "runtime/reclock.h"
#include "runtime/sha256.h"

namespace orv {
namespace {

// Stored in the meta table; load takes a database without it for a foreign file.
constexpr const char* Magic = "orvane-recman";
// A file busy in another process's commit is waited for this long before 85.
constexpr int BusyMs = 500;
// Begin Transaction and locked reads wait this long for other stations' transactions before
// 85, and a station that has just ended one lets a waiting one go first for at most
// YieldPatience.
constexpr auto BeginPatience = std::chrono::seconds(2);
constexpr auto YieldPatience = std::chrono::seconds(1);
// The lock that marks a file written by a transaction not yet ended (record ids stay below).
constexpr int64_t WrittenMark = 0xffffffff;
// End Transaction waits this long for readers to leave the files it commits; a read waits as
// long for commits (each short, but they may follow one another closely).
constexpr auto CommitPatience = std::chrono::seconds(5);
constexpr auto ReadPatience = std::chrono::seconds(5);

// Steps a read statement, trying again while other processes' commits keep the file busy.
int stepRead(sqlite3_stmt* s) {
  // Each step may already wait BusyMs inside SQLite, so the deadline is checked between tries and
  // can be overrun by about one such wait. The reset is needed before a failed statement is
  // stepped again.
  int rc = sqlite3_step(s);
  if (rc != SQLITE_BUSY) return rc;
  auto deadline = std::chrono::steady_clock::now() + ReadPatience;
  while (rc == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline) {
    sqlite3_reset(s);
    rc = sqlite3_step(s);
  }
  return rc;
}

// The low byte of an extended code is its primary code. A broken unique index is told from other
// constraints by the full code: 2067 is 19 in the low byte and means a duplicate key, while a
// wrong record length fails the CHECK and gives IoError.
int statusOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return btstat::Ok;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return btstat::FileLocked;
    case SQLITE_NOTADB:
      return btstat::NotRecordFile;
    case SQLITE_CANTOPEN:
      return btstat::FileNotFound;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return btstat::OwnerWrong;
    case SQLITE_CONSTRAINT:
      return rc == SQLITE_CONSTRAINT_UNIQUE ? btstat::DuplicateKey : btstat::IoError;
    default:
      return btstat::IoError;
  }
}

// A file name as a URI, so that mode=rw can refuse to create a missing file.
std::string uriOf(const std::string& path) {
  // Escaping keeps a '?', '#' or '%' in a name from being read as URI syntax: "a b.dat" becomes
  // "file:a%20b.dat?mode=rw".
  static const char* hex = "0123456789ABCDEF";
  std::string u = "file:";
  for (unsigned char c : path) {
    if (isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
      u += char(c);
    } else {
      u += '%';
      u += hex[c >> 4];
      u += hex[c & 15];
    }
  }
  return u + "?mode=rw";
}

// "/x/a.dat" gives "/x", "/a.dat" gives "/" and "a.dat" gives ".".
std::string dirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : slash == std::string::npos ? "." : path.substr(0, slash);
}

// A rename survives a power failure only once the directory itself is on disk. This is done as far
// as possible: a directory that cannot be opened is passed over.
void syncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

// Builds the names used throughout: k2 is the value of key 2, o2 a record's place among duplicates
// of that value, x2 the index.
std::string col(char c, int i) {
  return std::string(1, c) + std::to_string(i);
}

// What is known of one file while any handle to it is open. The entry outlives a detach, so a file
// can leave the connection and come back under the same handle without its caller noticing.
struct File {
  std::string path;
  // "f" and the handle, so it is unique on the connection and can go into SQL without quoting.
  std::string schema;
  bool attached = false;
  // Counts open calls, not attachments: a second open of the same file returns the same handle,
  // and the last close releases it.
  int refs = 0;
  // A running number from clock_, not a time; the lowest marks the file left unused longest.
  uint64_t used = 0;
  int lockfd = -1;
  uint32_t fileId = 0;
  RecFileInfo info;
  // One slot for each key and each of the nine kinds of Seek, filled on first use.
  std::vector<std::array<sqlite3_stmt*, 9>> seeks;
  std::vector<sqlite3_stmt*> fetches;
  sqlite3_stmt* ins = nullptr;
  sqlite3_stmt* upd = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* probe = nullptr;

  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { finalize(); }
  // The pointers go back to null, so finalizing twice does no harm and prepare makes the
  // statements again after the next attach.
  void finalize() {
    for (auto& a : seeks)
      for (auto*& s : a) sqlite3_finalize(std::exchange(s, nullptr));
    for (auto*& s : fetches) sqlite3_finalize(std::exchange(s, nullptr));
    for (auto** s : {&ins, &upd, &del, &probe}) sqlite3_finalize(std::exchange(*s, nullptr));
  }
  int nkeys() const { return int(info.def.keys.size()); }
  bool dup(int k) const { return info.def.keys[k].dup; }
  // A key without duplicates has no order column; the constant 0 keeps the result columns in the
  // same positions for readRow.
  std::string order(int k) const { return dup(k) ? col('o', k) : "0"; }
};

// Resets a statement when the call that used it returns.
struct Using {
  sqlite3_stmt* s;
  // A read statement that is not reset keeps its shared lock on the file, which would hold up
  // other processes' commits and keep the file from being detached.
  ~Using() { sqlite3_reset(s); }
};

// A null key leaves the record out of that key's index. SQLITE_STATIC makes no copy, so the key
// strings must live until the statement has been stepped.
void bindKey(sqlite3_stmt* s, int n, const std::optional<std::string>& k) {
  if (k)
    sqlite3_bind_blob(s, n, k->data(), int(k->size()), SQLITE_STATIC);
  else
    sqlite3_bind_null(s, n);
}

// SQLite returns a null pointer for an empty blob, and its pointer holds only until the next step
// or reset, hence the copy.
void assignBlob(std::string& to, sqlite3_stmt* s, int c) {
  const char* p = static_cast<const char*>(sqlite3_column_blob(s, c));
  to.assign(p ? p : "", size_t(sqlite3_column_bytes(s, c)));
}

// Relies on the column order id, ver, data, key, order, which seekSql and fetch both produce.
void readRow(sqlite3_stmt* s, RecRow& row) {
  row.id = sqlite3_column_int64(s, 0);
  row.ver = sqlite3_column_int64(s, 1);
  assignBlob(row.data, s, 2);
  assignBlob(row.k, s, 3);
  row.o = sqlite3_column_int64(s, 4);
}

class SqliteStore final : public RecStore {
 public:
  explicit SqliteStore(sqlite3* db) : db_(db) {
    maxAttached_ = sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1);
  }
  ~SqliteStore() override {
    // The statements go with the files and must be finalized before the connection closes; a
    // transaction still open is rolled back.
    files_.clear();
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }

  int create(const std::string& path, const RecDef& def, bool replace) override;
  int open(const std::string& path, int& handle) override;
  const RecFileInfo& info(int h) const override { return files_[h]->info; }
  void close(int h) override;
  int seek(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row) override;
  int fetch(int h, int64_t id, int keyno, RecRow& row) override;
  int insert(int h, std::string_view data, const RecKeys& keys, int keyno, RecRow& row) override;
  int update(int h, int64_t id, int64_t ver, std::string_view data, const RecKeys& keys, int keyno,
             RecRow& row) override;
  int remove(int h, int64_t id, int64_t ver) override;
  int count(int h, uint32_t& records, std::vector<uint32_t>& unique) override;
  int setOwner(int h, const std::string& salt, const std::string& hash, int level) override;
  int lock(int h, int64_t id) override;
  void unlock(int h, int64_t id) override;
  bool locked(int h, int64_t id) const override;
  int markWritten(int h) override;
  void unmarkWritten(int h) override;
  int awaitWriters(int h, bool wait) override;
  int begin(bool exclusive) override;
  int commit() override;
  int rollback() override;
  void abandon() override { locks_.abandon(); }

 private:
  int exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }
  // Status of a failed statement; notes a transaction that SQLite rolled back by itself.
  int failed(int rc) {
    if (inTxn_ && sqlite3_get_autocommit(db_)) txnLost_ = true;
    return statusOf(rc);
  }
  // Prepares s once; sql makes its text only the first time.
  template <class Sql>
  int prepare(sqlite3_stmt*& s, Sql sql) {
    if (s) return SQLITE_OK;
    return sqlite3_prepare_v3(db_, sql().c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  }
  int attach(File& f);
  int detach(File& f);
  bool detachIdle();
  int load(File& f);
  // To be called before any statement of the file is used: it stamps the file as just used and
  // attaches it if it was detached. Returns 0 or a status.
  int ready(int h) {
    File& f = *files_[h];
    f.used = ++clock_;
    return f.attached ? 0 : attach(f);
  }
  // Once SQLite has dropped a transaction, a further write would commit by itself, cut off from
  // the writes already undone. So writes fail until the caller ends the transaction.
  int writable() const { return txnLost_ ? btstat::IoError : btstat::Ok; }
  int started(int rc);
  void dropClosed();
  std::string seekSql(const File& f, int k, Seek how) const;

  sqlite3* db_;
  int maxAttached_ = 10;
  int nattached_ = 0;
  uint64_t clock_ = 0;
  // What the caller believes, whereas sqlite3_get_autocommit tells what SQLite has. When the two
  // differ, failed sets txnLost_.
  bool inTxn_ = false;
  bool txnLost_ = false;
  // Indexed by handle; an empty slot is reused by the next open. The pointers keep each File in
  // place when the vector grows.
  std::vector<std::unique_ptr<File>> files_;
  RecLocks locks_;
};

int SqliteStore::create(const std::string& path, const RecDef& def, bool replace) {
  struct stat st {};
  if (!replace && ::stat(path.c_str(), &st) == 0) return btstat::FileExists;
  // A file this process has open is not replaced under its positions.
  char real[PATH_MAX];
  // realpath fails when the file does not exist yet, and then there is nothing open to protect.
  if (realpath(path.c_str(), real))
    for (const auto& f : files_)
      if (f && f->path == real) return btstat::FileLocked;
  // Built aside and renamed into place, so that a reader never sees half a file.
  std::string tmp = path + ".new" + std::to_string(getpid());
  unlink(tmp.c_str());
  createShared(tmp);
  sqlite3* c = nullptr;
  int rc = sqlite3_open_v2(tmp.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int status) {
    sqlite3_close_v2(c);
    unlink(tmp.c_str());
    unlink((tmp + "-journal").c_str());
    return status;
  };
  if (rc != SQLITE_OK) return fail(btstat::FileNotFound);
  // AUTOINCREMENT never gives a deleted record's id to a new one, so a position or lock kept by id
  // cannot come to mean another record. The CHECK holds each record to the fixed length.
  std::string sql =
      "PRAGMA journal_mode=DELETE; BEGIN;"
      "CREATE TABLE meta(k TEXT PRIMARY KEY, v ANY) STRICT;"
      "CREATE TABLE keyseg(keyno INT, segno INT, pos INT, len INT, flags INT, type INT,"
      " nullval INT, acs INT, PRIMARY KEY(keyno, segno)) STRICT;"
      "CREATE TABLE rec(id INTEGER PRIMARY KEY AUTOINCREMENT, ver INTEGER NOT NULL DEFAULT 0,"
      " data BLOB NOT NULL CHECK(length(data)=" +
      std::to_string(def.reclen) + ")";
  // With key 0 unique and key 1 allowing duplicates, this adds "k0 BLOB, k1 BLOB, o1 INT".
  for (size_t k = 0; k < def.keys.size(); ++k) {
    sql += ", " + col('k', int(k)) + " BLOB";
    if (def.keys[k].dup) sql += ", " + col('o', int(k)) + " INT";
  }
  sql += ") STRICT;";
  // Null keys are left out of the indexes. A key with duplicates is indexed by value and then by
  // order, which is the order seekSql walks.
  for (size_t k = 0; k < def.keys.size(); ++k) {
    std::string kc = col('k', int(k));
    sql += def.keys[k].dup ? "CREATE INDEX " + col('x', int(k)) + " ON rec(" + kc + ", " +
                                 col('o', int(k)) + ")"
                           : "CREATE UNIQUE INDEX " + col('x', int(k)) + " ON rec(" + kc + ")";
    sql += " WHERE " + kc + " IS NOT NULL;";
  }
  uint32_t fileId = 0;
  std::string idBytes = randomBytes(4);
  std::memcpy(&fileId, idBytes.data(), 4);
  fileId %= 0x7fffffff;  // 0x7fffffff is the lock file's own
  sql += "INSERT INTO meta VALUES('magic','" + std::string(Magic) + "'),('version',1),('reclen'," +
         std::to_string(def.reclen) + "),('pagesize'," + std::to_string(def.pageSize) +
         "),('file_id'," + std::to_string(fileId) +
         "),('owner_salt',''),('owner_hash',''),('owner_level',0);";
  // The buffer is a 16-byte header followed by 16 bytes a segment. A segment with the More flag is
  // continued by the next one, so a two-segment key followed by a simple one is stored as (0,0),
  // (0,1), (1,0).
  std::string buf = createBuffer(def);
  int segno = 0, keyno = 0;
  for (size_t off = 16; off + 16 <= buf.size(); off += 16) {
    // Read as unsigned, so that a flag word with its top bit set is not stored as a negative
    // number.
    int flags = uint16_t(getI16(buf, off + 4));
    sql += "INSERT INTO keyseg VALUES(" + std::to_string(keyno) + "," + std::to_string(segno) +
           "," + std::to_string(uint16_t(getI16(buf, off))) + "," +
           std::to_string(uint16_t(getI16(buf, off + 2))) + "," + std::to_string(flags) + "," +
           std::to_string(uint8_t(buf[off + 10])) + "," + std::to_string(uint8_t(buf[off + 11])) +
           ",0);";
    ++segno;
    if (!(flags & segflag::More)) segno = 0, ++keyno;
  }
  sql += "COMMIT;";
  if (sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail(btstat::IoError);
  // Closed before the rename, so that the finished database is no longer in use under its
  // temporary name.
  sqlite3_close_v2(c);
  // A journal left by the file being replaced must not be played into the new one.
  unlink((path + "-journal").c_str());
  if (rename(tmp.c_str(), path.c_str()) != 0) return fail(btstat::IoError);
  syncDir(dirOf(path));
  return btstat::Ok;
}

// Files are told apart by their resolved path, so a link and its target share one handle and one
// count. A new file takes the first free slot, and that slot is filled only once attach and load
// have both succeeded.
int SqliteStore::open(const std::string& path, int& handle) {
  char real[PATH_MAX];
  if (!realpath(path.c_str(), real)) return btstat::FileNotFound;
  struct stat st {};
  if (::stat(real, &st) != 0 || !S_ISREG(st.st_mode)) return btstat::FileNotFound;
  for (size_t h = 0; h < files_.size(); ++h) {
    if (files_[h] && files_[h]->path == real) {
      // This also finds a file that was closed while a transaction still held it; its count simply
      // rises from 0 again.
      ++files_[h]->refs;
      handle = int(h);
      return btstat::Ok;
    }
  }
  size_t h = 0;
  while (h < files_.size() && files_[h]) ++h;
  if (h == files_.size()) files_.emplace_back();
  auto f = std::make_unique<File>();
  f->path = real;
  f->schema = "f" + std::to_string(h);
  f->used = ++clock_;
  auto deadline = std::chrono::steady_clock::now() + ReadPatience;
  int status;
  // Another process in the middle of a commit makes attach or load report FileLocked. Each failed
  // try detaches the file again, so the next one starts from nothing and no half-loaded file stays
  // on the connection.
  do {
    status = attach(*f);
    if (status == 0) status = load(*f);
    if (status != 0) detach(*f);
  } while (status == btstat::FileLocked && std::chrono::steady_clock::now() < deadline);
  if (status != 0) return status;
  // The lock file belongs to the directory, so files side by side share one descriptor and are
  // told apart by fileId. Without it the file still opens, but lock then answers LockError.
  f->lockfd = locks_.lockFile(dirOf(f->path));
  f->refs = 1;
  files_[h] = std::move(f);
  handle = int(h);
  return btstat::Ok;
}

// Brings a file onto the connection under its schema name, first making room if the limit is
// reached. If every attached file is part of a transaction there is no room to be made, and the
// status is TransactionMaxFiles.
int SqliteStore::attach(File& f) {
  if (nattached_ >= maxAttached_ && !detachIdle()) return btstat::TransactionMaxFiles;
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db_, ("ATTACH ?1 AS " + f.schema).c_str(), -1, &s, nullptr);
  std::string uri = uriOf(f.path);
  sqlite3_bind_text(s, 1, uri.c_str(), -1, SQLITE_STATIC);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return failed(rc);
  f.attached = true;
  ++nattached_;
  // Atomic commits over several files need the rollback journal, synced in full. Inside a
  // transaction the level cannot be set; the file then has to come with it already.
  rc = exec("PRAGMA " + f.schema + ".journal_mode=DELETE");
  if (rc == SQLITE_OK && sqlite3_get_autocommit(db_))
    rc = exec("PRAGMA " + f.schema + ".synchronous=FULL");
  if (rc != SQLITE_OK) return failed(rc);
  if (!sqlite3_get_autocommit(db_)) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, ("PRAGMA " + f.schema + ".synchronous").c_str(), -1, &s, nullptr);
    // Level 2 is FULL in SQLite; anything lower is refused, because the commit over several files
    // would not be durable.
    bool full = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) >= 2;
    sqlite3_finalize(s);
    if (!full) return btstat::IoError;
  }
  return 0;
}

// Statements hold on to the schema and must go first, or DETACH fails. If it fails all the same,
// the file stays attached and counted, and its statements are prepared again when next needed.
int SqliteStore::detach(File& f) {
  if (!f.attached) return 0;
  f.finalize();
  int rc = exec("DETACH " + f.schema);
  if (rc != SQLITE_OK) return statusOf(rc);
  f.attached = false;
  --nattached_;
  return 0;
}

// Gives up the file unused longest among those no transaction has touched. With a limit of 10,
// using an eleventh file pushes one out; its handle stays valid, since ready brings it back.
bool SqliteStore::detachIdle() {
  File* idle = nullptr;
  for (auto& f : files_)
    if (f && f->attached && sqlite3_txn_state(db_, f->schema.c_str()) == SQLITE_TXN_NONE &&
        (!idle || f->used < idle->used))
      idle = f.get();
  return idle && detach(*idle) == 0;
}

// Reads the file's definition into f and checks that this is a record file. Runs after attach, and
// sizes the statement tables by the number of keys.
int SqliteStore::load(File& f) {
  sqlite3_stmt* s = nullptr;
  int rc =
      sqlite3_prepare_v2(db_, ("SELECT k, v FROM " + f.schema + ".meta").c_str(), -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    // A plain SQL error here means there is no such meta table or column: a database, but not one
    // of these.
    int status = (rc & 0xff) == SQLITE_ERROR ? btstat::NotRecordFile : failed(rc);
    sqlite3_finalize(s);
    return status;
  }
  std::string magic;
  int reclen = 0, pageSize = 0;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    auto text = [&](int c) {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
      return std::string(t ? t : "");
    };
    std::string k = text(0), val = text(1);
    if (k == "magic")
      magic = val;
    else if (k == "reclen")
      reclen = sqlite3_column_int(s, 1);
    else if (k == "pagesize")
      pageSize = sqlite3_column_int(s, 1);
    else if (k == "file_id")
      f.fileId = uint32_t(sqlite3_column_int64(s, 1));
    else if (k == "owner_salt")
      f.info.ownerSalt = val;
    else if (k == "owner_hash")
      f.info.ownerHash = val;
    else if (k == "owner_level")
      f.info.ownerLevel = sqlite3_column_int(s, 1);
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return failed(rc);
  if (magic != Magic) return btstat::NotRecordFile;

  // The segments are kept in their classic layout and read back through the same checks as a
  // create buffer.
  std::string buf(16, '\0');
  // The casts keep the 16 bits as they are, so a length above 32767 survives the signed type.
  putI16(buf, 0, int16_t(reclen));
  putI16(buf, 2, int16_t(pageSize));
  rc = sqlite3_prepare_v2(db_,
                          ("SELECT pos, len, flags, type, nullval, keyno FROM " + f.schema +
                           ".keyseg ORDER BY keyno, segno")
                              .c_str(),
                          -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(s);
    return btstat::NotRecordFile;
  }
  int nkeys = 0;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::string seg(16, '\0');
    putI16(seg, 0, int16_t(sqlite3_column_int(s, 0)));
    putI16(seg, 2, int16_t(sqlite3_column_int(s, 1)));
    putI16(seg, 4, int16_t(sqlite3_column_int(s, 2)));
    seg[10] = char(sqlite3_column_int(s, 3));
    seg[11] = char(sqlite3_column_int(s, 4));
    // Rows come sorted by key number, so the last one leaves the highest number plus one.
    nkeys = sqlite3_column_int(s, 5) + 1;
    buf += seg;
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return failed(rc);
  buf[4] = char(nkeys);
  if (parseCreateBuffer(buf, f.info.def) != 0) return btstat::NotRecordFile;
  f.seeks.assign(f.nkeys(), {});
  f.fetches.assign(f.nkeys(), nullptr);
  // The record table must have the columns the keys need.
  std::string cols = "id, ver, data";
  for (int k = 0; k < f.nkeys(); ++k) cols += ", " + col('k', k) + ", " + f.order(k);
  // Never stepped: preparing the statement is enough to make SQLite check that the table and its
  // columns exist.
  rc = sqlite3_prepare_v2(db_, ("SELECT " + cols + " FROM " + f.schema + ".rec LIMIT 0").c_str(),
                          -1, &s, nullptr);
  sqlite3_finalize(s);
  return rc == SQLITE_OK ? 0 : btstat::NotRecordFile;
}

void SqliteStore::close(int h) {
  if (--files_[h]->refs == 0) dropClosed();
}

// Files no longer open leave the connection, unless the transaction still holds them.
void SqliteStore::dropClosed() {
  // Also run after commit and rollback, which is when a file closed during the transaction becomes
  // free. One that cannot be detached keeps its entry for a later call.
  for (auto& f : files_) {
    if (!f || f->refs > 0) continue;
    if (f->attached && sqlite3_txn_state(db_, f->schema.c_str()) != SQLITE_TXN_NONE) continue;
    if (detach(*f) == 0) f.reset();
  }
}

// Each kind of seek becomes one query for a single row. Walking the index forwards or backwards
// makes the first row the nearest one, so LIMIT 1 ends the work there.
std::string SqliteStore::seekSql(const File& f, int k, Seek how) const {
  std::string kc = col('k', k), oc = col('o', k);
  bool dup = f.dup(k);
  std::string sql =
      "SELECT id, ver, data, " + kc + ", " + f.order(k) + " FROM " + f.schema + ".rec WHERE ";
  std::string asc = dup ? kc + ", " + oc : kc;
  std::string desc = dup ? kc + " DESC, " + oc + " DESC" : kc + " DESC";
  switch (how) {
    // Among duplicates this finds the first of the group, the one with the lowest order.
    case Seek::Equal:
      sql += kc + " = ?1 ORDER BY " + asc;
      break;
    case Seek::Greater:
      sql += kc + " > ?1 ORDER BY " + asc;
      break;
    case Seek::GreaterOrEqual:
      sql += kc + " >= ?1 ORDER BY " + asc;
      break;
    // Sorted downwards, so the result is the closest smaller key and, among its duplicates, the
    // last.
    case Seek::Less:
      sql += kc + " < ?1 ORDER BY " + desc;
      break;
    case Seek::LessOrEqual:
      sql += kc + " <= ?1 ORDER BY " + desc;
      break;
    case Seek::First:
      sql += kc + " IS NOT NULL ORDER BY " + asc;
      break;
    case Seek::Last:
      sql += kc + " IS NOT NULL ORDER BY " + desc;
      break;
    case Seek::Next:
      // Key and order are compared as a pair: from ("A", 2) the next is ("A", 3) if there is one,
      // and only then the first "B". A unique key needs no order. Previous is the mirror image.
      sql += dup ? kc + " IS NOT NULL AND (" + kc + ", " + oc + ") > (?1, ?2) ORDER BY " + asc
                 : kc + " > ?1 ORDER BY " + asc;
      break;
    case Seek::Previous:
      sql += dup ? kc + " IS NOT NULL AND (" + kc + ", " + oc + ") < (?1, ?2) ORDER BY " + desc
                 : kc + " < ?1 ORDER BY " + desc;
      break;
  }
  return sql + " LIMIT 1";
}

int SqliteStore::seek(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row) {
  if (int st = ready(h)) return st;
  File& f = *files_[h];
  sqlite3_stmt*& s = f.seeks[keyno][int(how)];
  if (int rc = prepare(s, [&] { return seekSql(f, keyno, how); })) return failed(rc);
  Using u{s};
  // First and Last have no parameters. The order counts only for Next and Previous on a key with
  // duplicates; the other queries have no second parameter, and the failed bind is ignored.
  if (how != Seek::First && how != Seek::Last) {
    sqlite3_bind_blob(s, 1, k.data(), int(k.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, o);
  }
  int rc = stepRead(s);
  // Finding nothing is KeyNotFound for an exact seek, but EndOfFile in either direction for the
  // rest.
  if (rc == SQLITE_DONE) return how == Seek::Equal ? btstat::KeyNotFound : btstat::EndOfFile;
  if (rc != SQLITE_ROW) return failed(rc);
  readRow(s, row);
  return btstat::Ok;
}

// Reads a record by its id; keyno only chooses which key's value and order are returned, so that a
// caller can go on from there along that key.
int SqliteStore::fetch(int h, int64_t id, int keyno, RecRow& row) {
  if (int st = ready(h)) return st;
  File& f = *files_[h];
  sqlite3_stmt*& s = f.fetches[keyno];
  if (int rc = prepare(s, [&] {
        return "SELECT id, ver, data, " + col('k', keyno) + ", " + f.order(keyno) + " FROM " +
               f.schema + ".rec WHERE id = ?1";
      }))
    return failed(rc);
  Using u{s};
  sqlite3_bind_int64(s, 1, id);
  int rc = stepRead(s);
  if (rc == SQLITE_DONE) return btstat::InvalidPosition;
  if (rc != SQLITE_ROW) return failed(rc);
  readRow(s, row);
  return btstat::Ok;
}

// The order of a record that joins key k's group of duplicates: after every one in it.
std::string lastOfGroup(const std::string& schema, int k, int param) {
  // A group with orders 1, 2 and 5 gives 6; an empty group gives 0 + 1 = 1. A null key equals
  // nothing in SQL and so also gives 1.
  std::string oc = col('o', k);
  return "coalesce((SELECT g." + oc + " FROM " + schema + ".rec AS g WHERE g." + col('k', k) +
         " = ?" + std::to_string(param) + " ORDER BY g." + oc + " DESC LIMIT 1), 0) + 1";
}

// Adds a record and returns it positioned on key keyno. Keys must hold an entry for each key of
// the file, null where the record is to stay out of that index.
int SqliteStore::insert(int h, std::string_view data, const RecKeys& keys, int keyno, RecRow& row) {
  if (int st = ready(h)) return st;
  if (int st = writable()) return st;
  File& f = *files_[h];
  if (!f.ins) {
    // Parameter 1 is the data and key k is parameter k + 2. With key 0 unique and key 1 allowing
    // duplicates, the columns are data, k0, k1, o1 and the result is id, ver, 0, o1; the order of
    // key k is therefore always result column k + 2.
    std::string cols = "data", vals = "?1", ret = "id, ver";
    for (int k = 0; k < f.nkeys(); ++k) {
      cols += ", " + col('k', k);
      vals += ", ?" + std::to_string(k + 2);
      ret += ", " + f.order(k);
    }
    for (int k = 0; k < f.nkeys(); ++k) {
      if (!f.dup(k)) continue;
      cols += ", " + col('o', k);
      vals += ", " + lastOfGroup(f.schema, k, k + 2);
    }
    std::string sql =
        "INSERT INTO " + f.schema + ".rec(" + cols + ") VALUES(" + vals + ") RETURNING " + ret;
    if (int rc = prepare(f.ins, [&] { return sql; })) return failed(rc);
  }
  sqlite3_stmt* s = f.ins;
  Using u{s};
  sqlite3_bind_blob(s, 1, data.data(), int(data.size()), SQLITE_STATIC);
  for (int k = 0; k < f.nkeys(); ++k) bindKey(s, k + 2, keys[k]);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW) return failed(rc);
  row.id = sqlite3_column_int64(s, 0);
  row.ver = sqlite3_column_int64(s, 1);
  row.o = sqlite3_column_int64(s, 2 + keyno);
  row.k = keys[keyno].value_or("");
  row.data.assign(data);
  // Outside a transaction the insert is committed only when the statement has run to its end, so
  // an error of that commit shows up in this second step.
  rc = sqlite3_step(s);
  return rc == SQLITE_DONE ? 0 : failed(rc);
}

// Changes the record only if it still has the version the caller read, so that two stations cannot
// overwrite each other unnoticed. Each success raises the version by one, and the new one is
// returned in row.
int SqliteStore::update(int h, int64_t id, int64_t ver, std::string_view data, const RecKeys& keys,
                        int keyno, RecRow& row) {
  if (int st = ready(h)) return st;
  if (int st = writable()) return st;
  File& f = *files_[h];
  int n = f.nkeys();
  // Numbered after the data and the keys: with two keys, id is ?4 and version ?5.
  std::string idp = "?" + std::to_string(n + 2), verp = "?" + std::to_string(n + 3);
  if (!f.upd) {
    // The right-hand sides see the row as it was before the update, so the CASE below compares the
    // old key with the new one.
    std::string set = "data = ?1, ver = ver + 1", where, ret = "ver";
    for (int k = 0; k < n; ++k) {
      std::string kc = col('k', k), p = "?" + std::to_string(k + 2);
      set += ", " + kc + " = " + p;
      ret += ", " + f.order(k);
      // A duplicate keeps its place while its key stays; a new key puts it last in its group.
      if (f.dup(k))
        set += ", " + col('o', k) + " = CASE WHEN " + kc + " IS " + p + " THEN " + col('o', k) +
               " ELSE " + lastOfGroup(f.schema, k, k + 2) + " END";
      // For a key that may not change, its old value joins the condition, so an attempt to change
      // it matches no row. IS is used rather than = because it also treats two nulls as equal.
      if (!f.info.def.keys[k].mod) where += " AND " + kc + " IS " + p;
    }
    std::string sql = "UPDATE " + f.schema + ".rec SET " + set + " WHERE id = " + idp +
                      " AND ver = " + verp + where + " RETURNING " + ret;
    if (int rc = prepare(f.upd, [&] { return sql; })) return failed(rc);
  }
  sqlite3_stmt* s = f.upd;
  {
    // The inner block ends this use before the probe runs, so the update is reset by then.
    Using u{s};
    sqlite3_bind_blob(s, 1, data.data(), int(data.size()), SQLITE_STATIC);
    for (int k = 0; k < n; ++k) bindKey(s, k + 2, keys[k]);
    sqlite3_bind_int64(s, n + 2, id);
    sqlite3_bind_int64(s, n + 3, ver);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      row.id = id;
      row.ver = sqlite3_column_int64(s, 0);
      row.o = sqlite3_column_int64(s, 1 + keyno);
      row.k = keys[keyno].value_or("");
      row.data.assign(data);
      rc = sqlite3_step(s);
      return rc == SQLITE_DONE ? 0 : failed(rc);
    }
    if (rc != SQLITE_DONE) return failed(rc);
  }
  // Nothing matched: the record changed or went since it was read, or a fixed key would change.
  if (int rc =
          prepare(f.probe, [&] { return "SELECT ver FROM " + f.schema + ".rec WHERE id = ?1"; }))
    return failed(rc);
  Using u{f.probe};
  sqlite3_bind_int64(f.probe, 1, id);
  int rc = sqlite3_step(f.probe);
  // The version is still the caller's, so only the fixed-key condition can have failed. A
  // different version or a missing record is a Conflict.
  if (rc == SQLITE_ROW && sqlite3_column_int64(f.probe, 0) == ver) return btstat::KeyNotModifiable;
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed(rc);
  return btstat::Conflict;
}

// The version in the condition keeps a record that was changed since it was read from being
// deleted unseen.
int SqliteStore::remove(int h, int64_t id, int64_t ver) {
  if (int st = ready(h)) return st;
  if (int st = writable()) return st;
  File& f = *files_[h];
  if (int rc = prepare(
          f.del, [&] { return "DELETE FROM " + f.schema + ".rec WHERE id = ?1 AND ver = ?2"; }))
    return failed(rc);
  Using u{f.del};
  sqlite3_bind_int64(f.del, 1, id);
  sqlite3_bind_int64(f.del, 2, ver);
  int rc = sqlite3_step(f.del);
  if (rc != SQLITE_DONE) return failed(rc);
  // The id is the primary key, so one row or none is deleted; none means the record has changed or
  // gone.
  return sqlite3_changes(db_) == 1 ? 0 : btstat::Conflict;
}

int SqliteStore::count(int h, uint32_t& records, std::vector<uint32_t>& unique) {
  if (int st = ready(h)) return st;
  File& f = *files_[h];
  std::string sql = "SELECT count(*)";
  // count(column) skips nulls. Values of a unique key are distinct already, so counting them is
  // enough; a key holding A, A, B and null needs DISTINCT and gives 2.
  for (int k = 0; k < f.nkeys(); ++k)
    sql += f.dup(k) ? ", count(DISTINCT " + col('k', k) + ")" : ", count(" + col('k', k) + ")";
  sql += " FROM " + f.schema + ".rec";
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
  if (rc == SQLITE_OK) rc = stepRead(s);
  if (rc == SQLITE_ROW) {
    records = uint32_t(sqlite3_column_int64(s, 0));
    unique.clear();
    for (int k = 0; k < f.nkeys(); ++k) unique.push_back(uint32_t(sqlite3_column_int64(s, k + 1)));
  }
  sqlite3_finalize(s);
  return rc == SQLITE_ROW ? 0 : failed(rc);
}

// One statement writes all three entries, so a salt never stands beside the hash of another owner
// name. The copy in info changes only after the write has succeeded.
int SqliteStore::setOwner(int h, const std::string& salt, const std::string& hash, int level) {
  if (int st = ready(h)) return st;
  if (int st = writable()) return st;
  File& f = *files_[h];
  sqlite3_stmt* s = nullptr;
  int rc =
      sqlite3_prepare_v2(db_,
                         ("INSERT OR REPLACE INTO " + f.schema +
                          ".meta VALUES('owner_salt', ?1), ('owner_hash', ?2), ('owner_level', ?3)")
                             .c_str(),
                         -1, &s, nullptr);
  sqlite3_bind_text(s, 1, salt.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_text(s, 2, hash.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_int(s, 3, level);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return failed(rc);
  f.info.ownerSalt = salt;
  f.info.ownerHash = hash;
  f.info.ownerLevel = level;
  return 0;
}

// These locks are held through the lock file and do not touch the database, so a locked record can
// still be read by seek and fetch. The id need not belong to an existing record, which markWritten
// makes use of.
int SqliteStore::lock(int h, int64_t id) {
  const File& f = *files_[h];
  if (f.lockfd < 0) return btstat::LockError;
  return locks_.take(f.lockfd, f.fileId, id) ? 0 : btstat::RecordLocked;
}

void SqliteStore::unlock(int h, int64_t id) {
  const File& f = *files_[h];
  if (f.lockfd >= 0) locks_.give(f.lockfd, f.fileId, id);
}

bool SqliteStore::locked(int h, int64_t id) const {
  const File& f = *files_[h];
  return f.lockfd >= 0 && locks_.held(f.lockfd, f.fileId, id);
}

int SqliteStore::markWritten(int h) {
  return lock(h, WrittenMark) == 0 ? 0 : btstat::FileLocked;
}

void SqliteStore::unmarkWritten(int h) {
  unlock(h, WrittenMark);
}

// Returns 0 once no other station holds the written mark on this file, or FileLocked at once if
// wait is false. While it polls, the waiting signal is up, so that stations in begin give way.
int SqliteStore::awaitWriters(int h, bool wait) {
  const File& f = *files_[h];
  auto written = [&] {
    return f.lockfd >= 0 && locks_.heldElsewhere(f.lockfd, f.fileId, WrittenMark);
  };
  if (!written()) return 0;
  if (!wait) return btstat::FileLocked;
  locks_.setWaiting(f.lockfd, true);
  auto end = std::chrono::steady_clock::now() + BeginPatience;
  bool still;
  // The last look is kept in still, so a mark that goes away just at the deadline counts as gone.
  while ((still = written()) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  locks_.setWaiting(f.lockfd, false);
  return still ? btstat::FileLocked : 0;
}

// A plain BEGIN takes no lock until the first read or write. An exclusive one takes every file's
// write lock at the start, and so either has all files or fails with none.
int SqliteStore::begin(bool exclusive) {
  if (!exclusive) return started(exec("BEGIN"));
  // BEGIN IMMEDIATE takes the write lock of every attached file, so all open files join.
  int open = 0;
  // Files in one directory share a lock file, so each descriptor is kept once.
  std::vector<int> lockfds;
  for (auto& f : files_) {
    if (!f || f->refs == 0) continue;
    ++open;
    if (f->lockfd >= 0 && std::find(lockfds.begin(), lockfds.end(), f->lockfd) == lockfds.end())
      lockfds.push_back(f->lockfd);
  }
  // ready can swap files in and out one at a time, but here all of them have to be attached
  // together.
  if (open > maxAttached_) return btstat::TransactionMaxFiles;
  for (auto& f : files_)
    if (f && f->refs > 0 && !f->attached)
      if (int st = attach(*f)) return st;
  auto othersWaiting = [&] {
    return std::any_of(lockfds.begin(), lockfds.end(),
                       [&](int fd) { return locks_.othersWaiting(fd); });
  };
  // A station that has just committed lets one that waits to begin go first; waiting, it
  // shows so through the lock files. Without that the one that commits would begin again
  // before the other ever looked.
  auto now = [] { return std::chrono::steady_clock::now(); };
  for (auto end = now() + YieldPatience; othersWaiting() && now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // With its own timeout SQLite would sit in each try for up to BusyMs; at 0 the loop below does
  // the waiting and can raise the signal after the first refusal. The timeout is restored
  // afterwards whatever the outcome.
  sqlite3_busy_timeout(db_, 0);
  bool waiting = false;
  int rc;
  for (auto end = now() + BeginPatience;
       (rc = exec("BEGIN IMMEDIATE")) == SQLITE_BUSY && now() < end;) {
    // A BEGIN inside an open transaction is an error, so each new try must start outside one.
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    if (!waiting)
      for (int fd : lockfds) locks_.setWaiting(fd, true);
    waiting = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (waiting)
    for (int fd : lockfds) locks_.setWaiting(fd, false);
  sqlite3_busy_timeout(db_, BusyMs);
  return started(rc);
}

// The one place where a transaction is noted as open. On failure nothing stays open and the flags
// remain as they were.
int SqliteStore::started(int rc) {
  if (rc != SQLITE_OK) {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    return statusOf(rc);
  }
  inTxn_ = true;
  txnLost_ = false;
  return 0;
}

int SqliteStore::commit() {
  // The writes of a lost transaction are already undone, so this must never report success.
  // Autocommit being on means that there is nothing to commit.
  if (txnLost_ || sqlite3_get_autocommit(db_)) {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    inTxn_ = txnLost_ = false;
    dropClosed();
    return btstat::IoError;
  }
  auto deadline = std::chrono::steady_clock::now() + CommitPatience;
  int rc;
  // Readers of the files hold the commit up only as long as one read lasts.
  while ((rc = exec("COMMIT")) == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Still busy: the transaction stays open for the caller to retry or abort.
  if (rc == SQLITE_BUSY && !sqlite3_get_autocommit(db_)) return btstat::FileLocked;
  // Any other failure ends the transaction for good, so the connection is ready for the next
  // begin.
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  inTxn_ = txnLost_ = false;
  dropClosed();
  return rc == SQLITE_OK ? 0 : btstat::IoError;
}

int SqliteStore::rollback() {
  // If SQLite has already rolled back, another ROLLBACK would be an error, although the result is
  // just what the caller asked for.
  int rc = sqlite3_get_autocommit(db_) ? SQLITE_OK : exec("ROLLBACK");
  inTxn_ = txnLost_ = false;
  dropClosed();
  return statusOf(rc);
}

}  // namespace

std::unique_ptr<RecStore> sqliteStore(const std::string& mainPath) {
  sqlite3* db = nullptr;
  createShared(mainPath);
  // SQLITE_OPEN_URI also applies to ATTACH, which is given the names from uriOf. NOMUTEX leaves
  // out SQLite's own locking, so one store must not be used by two threads at a time.
  int rc = sqlite3_open_v2(
      mainPath.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  // statusOf needs the extended codes to tell a duplicate key from other constraint failures.
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, BusyMs);
  // The main database takes part in commits over several files, so it gets the same journal mode
  // and sync level as the attached ones.
  sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr,
               nullptr);
  return std::make_unique<SqliteStore>(db);
}

}  // namespace orv
