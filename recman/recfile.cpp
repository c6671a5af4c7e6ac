#include "recman/recfile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <thread>
#include <utility>

#include "recman/btrv.h"
#include "recman/reckey.h"
#include "recman/reclock.h"
#include "recman/recsql.h"
#include "recman/sha256.h"
#include "runtime/filemode.h"
#include "runtime/text.h"

namespace orv {
namespace {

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
  int rc = sqlite3_step(s);
  if (rc != SQLITE_BUSY) return rc;
  auto deadline = std::chrono::steady_clock::now() + ReadPatience;
  while (rc == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline) {
    sqlite3_reset(s);
    rc = sqlite3_step(s);
  }
  return rc;
}

Status statusOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return Status::Ok;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Status::FileLocked;
    case SQLITE_NOTADB:
      return Status::NotRecordFile;
    case SQLITE_CANTOPEN:
      return Status::FileNotFound;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return Status::OwnerWrong;
    case SQLITE_CONSTRAINT:
      return rc == SQLITE_CONSTRAINT_UNIQUE ? Status::DuplicateKey : Status::IoError;
    case SQLITE_FULL:
      return Status::DiskFull;
    default:
      return Status::IoError;
  }
}

// A file name as a URI, so that mode=rw can refuse to create a missing file.
std::string uriOf(const std::string& path) {
  static const char* hexDigits = "0123456789ABCDEF";
  std::string u = "file:";
  for (unsigned char c : path) {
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

std::string dirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void syncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

// The directory database's catalog: one row per record file, with the counts Stat reports
// kept up to date by every write, and seq, the last number given to a record or a duplicate's
// place (numbers are never given twice, so a stale position gives 43).
constexpr const char* CatalogSql =
    "CREATE TABLE files(tab INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " file_id INT NOT NULL, def BLOB NOT NULL, owner_salt TEXT NOT NULL DEFAULT '',"
    " owner_hash TEXT NOT NULL DEFAULT '', owner_level INT NOT NULL DEFAULT 0,"
    " seq INT NOT NULL DEFAULT 0, records INT NOT NULL DEFAULT 0, uniq BLOB NOT NULL) STRICT;";

// A blob column as bytes (none for NULL).
std::string_view blobOf(sqlite3_stmt* s, int col) {
  const void* p = sqlite3_column_blob(s, col);
  return p ? std::string_view(static_cast<const char*>(p), size_t(sqlite3_column_bytes(s, col)))
           : std::string_view();
}

void finalizeAll(std::initializer_list<sqlite3_stmt**> ss) {
  for (auto** s : ss) sqlite3_finalize(std::exchange(*s, nullptr));
}

// One directory: its database, attached to the connection as schema dN.
struct Dir {
  std::string path;
  std::string schema;
  bool attached = false;
  uint64_t used = 0;
  int files = 0;  // open files in it
  int lockfd = -1;
  sqlite3_stmt* loadStats = nullptr;
  sqlite3_stmt* saveStats = nullptr;
  sqlite3_stmt* readStats = nullptr;

  Dir() = default;
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;
  ~Dir() { finalize(); }
  void finalize() { finalizeAll({&loadStats, &saveStats, &readStats}); }
};

struct File {
  Dir* dir = nullptr;
  std::string name;
  int64_t tab = 0;
  std::string table;  // dN.rT
  int refs = 0;
  uint32_t fileId = 0;
  RecFileInfo info;
  Stats stats;
  std::vector<std::array<sqlite3_stmt*, 9>> seeks;
  std::vector<sqlite3_stmt*> fetches, others;
  std::map<uint64_t, sqlite3_stmt*> updates;  // by the set of keys the update changes
  sqlite3_stmt* ins = nullptr;
  sqlite3_stmt* del = nullptr;

  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { finalize(); }
  void finalize() {
    for (auto& a : seeks)
      for (auto*& s : a) sqlite3_finalize(std::exchange(s, nullptr));
    for (auto* v : {&fetches, &others})
      for (auto*& s : *v) sqlite3_finalize(std::exchange(s, nullptr));
    for (auto& [mask, s] : updates) sqlite3_finalize(s);
    updates.clear();
    finalizeAll({&ins, &del});
  }
  int nkeys() const { return int(info.def.keys.size()); }
  bool dup(int k) const { return info.def.keys[k].dup; }
  std::string order(int k) const { return dup(k) ? keyColumn('o', k) : "0"; }
};

// Resets a statement when the call that used it returns.
struct Using {
  sqlite3_stmt* s;
  ~Using() { sqlite3_reset(s); }
};

void bindKey(sqlite3_stmt* s, int n, const std::optional<std::string>& k) {
  if (k)
    sqlite3_bind_blob(s, n, k->data(), int(k->size()), SQLITE_STATIC);
  else
    sqlite3_bind_null(s, n);
}

void assignBlob(std::string& to, sqlite3_stmt* s, int c) {
  to.assign(blobOf(s, c));
}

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
    files_.clear();
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    dirs_.clear();
    sqlite3_close_v2(db_);
  }

  Status create(const std::string& path, const RecDef& def, bool replace) override;
  Status open(const std::string& path, int& handle) override;
  const RecFileInfo& info(int h) const override { return files_[h]->info; }
  void close(int h) override;
  Status seek(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row) override;
  Status fetch(int h, int64_t id, int keyno, RecRow& row) override;
  Status insert(int h, std::string_view data, const RecKeys& keys, int keyno, RecRow& row) override;
  Status update(int h, int64_t id, int64_t ver, std::string_view before, int64_t o,
                std::string_view data, const RecKeys& keys, int keyno, RecRow& row) override;
  Status remove(int h, int64_t id, int64_t ver, std::string_view before) override;
  Status count(int h, uint32_t& records, std::vector<uint32_t>& unique) override;
  Status setOwner(int h, const std::string& salt, const std::string& hash, int level) override;
  Status lock(int h, int64_t id) override;
  void unlock(int h, int64_t id) override;
  bool locked(int h, int64_t id) const override;
  bool lockedElsewhere(int h, int64_t id) const override;
  Status markWritten(int h) override;
  void unmarkWritten(int h) override;
  Status awaitWriters(int h, bool wait) override;
  Status begin(bool exclusive) override;
  void stopWaiting() override {
    for (int fd : waitingFds_) locks_.setWaiting(fd, false);
    waitingFds_.clear();
  }
  Status commit() override;
  Status rollback() override;
  void abandon() override { locks_.abandon(); }

 private:
  int exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }
  // Status of a failed statement; notes a transaction that SQLite rolled back by itself.
  Status failed(int rc) {
    if (inTxn_ && sqlite3_get_autocommit(db_)) txnLost_ = true;
    return statusOf(rc);
  }
  // Prepares s once; sql makes its text only the first time.
  template <class Sql>
  int prepare(sqlite3_stmt*& s, Sql sql) {
    if (s) return SQLITE_OK;
    return sqlite3_prepare_v3(db_, sql().c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  }
  Dir* dirFor(const std::string& path);
  Status attach(Dir& d);
  Status detach(Dir& d);
  bool detachIdle();
  Status load(File& f);
  Status ready(int h) {
    File& f = *files_[h];
    f.dir->used = ++clock_;
    return f.dir->attached ? Status::Ok : attach(*f.dir);
  }
  Status writable() const { return txnLost_ ? Status::IoError : Status::Ok; }
  template <class Work>
  Status write(int h, Work op);
  Status liveStats(File& f);
  Status saveStats();
  void dropStats();
  Status commitNow();
  int beginWriting(const std::vector<Dir*>& dirs);
  Status started(int rc);
  void dropClosed();
  Status othersWithKey(File& f, int k, const std::string& key, int64_t id, bool& found);
  OthersWithKey others(File& f, int64_t id) {
    return [this, &f, id](int k, const std::string& key, bool& found) {
      return othersWithKey(f, k, key, id, found);
    };
  }

  sqlite3* db_;
  int maxAttached_ = 10;
  int nattached_ = 0;
  uint64_t clock_ = 0;
  int schemas_ = 0;
  bool inTxn_ = false;
  bool txnLost_ = false;
  std::vector<std::unique_ptr<File>> files_;
  std::vector<std::unique_ptr<Dir>> dirs_;
  RecLocks locks_;
  std::vector<int> waitingFds_;  // lock files showing that this station waits to begin
};

// The directory of path as the connection knows it, made when missing (not yet attached).
Dir* SqliteStore::dirFor(const std::string& path) {
  char real[PATH_MAX];
  std::string dir = dirOf(path);
  struct stat st {};
  if (!realpath(dir.c_str(), real) || ::stat(real, &st) != 0 || !S_ISDIR(st.st_mode))
    return nullptr;
  for (auto& d : dirs_)
    if (d->path == real) return d.get();
  auto d = std::make_unique<Dir>();
  d->path = real;
  d->schema = "d" + std::to_string(schemas_++);
  d->lockfd = locks_.lockFile(d->path);
  dirs_.push_back(std::move(d));
  return dirs_.back().get();
}

Status SqliteStore::attach(Dir& d) {
  if (nattached_ >= maxAttached_ && !detachIdle()) return Status::TransactionMaxFiles;
  std::string file = d.path + "/" + DirectoryDatabase;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return Status::FileNotFound;
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db_, ("ATTACH ?1 AS " + d.schema).c_str(), -1, &s, nullptr);
  std::string uri = uriOf(file);
  sqlite3_bind_text(s, 1, uri.c_str(), -1, SQLITE_STATIC);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return failed(rc);
  d.attached = true;
  ++nattached_;
  // Atomic commits over several directories need the rollback journal, synced in full.
  // Inside a transaction the level cannot be set; the file then has to come with it already.
  rc = exec("PRAGMA " + d.schema + ".journal_mode=DELETE");
  if (rc == SQLITE_OK && sqlite3_get_autocommit(db_))
    rc = exec("PRAGMA " + d.schema + ".synchronous=FULL");
  if (rc != SQLITE_OK) {
    const Status status = failed(rc);
    (void)detach(d);
    return status;
  }
  s = nullptr;
  sqlite3_prepare_v2(db_, ("PRAGMA " + d.schema + ".application_id").c_str(), -1, &s, nullptr);
  bool ours = stepRead(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == DirectoryId;
  sqlite3_finalize(s);
  bool full = true;
  if (ours && !sqlite3_get_autocommit(db_)) {
    sqlite3_prepare_v2(db_, ("PRAGMA " + d.schema + ".synchronous").c_str(), -1, &s, nullptr);
    full = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) >= 2;
    sqlite3_finalize(s);
  }
  if (!ours || !full) {
    (void)detach(d);
    return ours ? Status::IoError : Status::NotRecordFile;
  }
  return Status::Ok;
}

Status SqliteStore::detach(Dir& d) {
  if (!d.attached) return Status::Ok;
  d.finalize();
  for (auto& f : files_)
    if (f && f->dir == &d) f->finalize();
  int rc = exec("DETACH " + d.schema);
  if (rc != SQLITE_OK) return statusOf(rc);
  d.attached = false;
  --nattached_;
  return Status::Ok;
}

bool SqliteStore::detachIdle() {
  Dir* idle = nullptr;
  for (auto& d : dirs_)
    if (d->attached && sqlite3_txn_state(db_, d->schema.c_str()) == SQLITE_TXN_NONE &&
        (!idle || d->used < idle->used))
      idle = d.get();
  return idle && detach(*idle) == Status::Ok;
}

// Runs op, a write on file h: inside the transaction, or in one of its own.
template <class Work>
Status SqliteStore::write(int h, Work op) {
  if (Status st = ready(h); st != Status::Ok) return st;
  if (Status st = writable(); st != Status::Ok) return st;
  File& f = *files_[h];
  bool own = !inTxn_;
  if (own) {
    if (int rc = exec("BEGIN")) return statusOf(rc);
    inTxn_ = true;
  }
  Status st = liveStats(f);
  if (st == Status::Ok) st = op(f);
  if (!own) return st;
  if (st == Status::Ok) st = commitNow();
  if (st != Status::Ok) {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    dropStats();
  }
  inTxn_ = txnLost_ = false;
  return st;
}

// The file's counts for this transaction. The statement that reads them writes the row, so
// that the directory's write lock comes with them and nobody else changes them meanwhile.
Status SqliteStore::liveStats(File& f) {
  if (f.stats.live) return Status::Ok;
  sqlite3_stmt*& s = f.dir->loadStats;
  if (int rc = prepare(s, [&] {
        return "UPDATE " + f.dir->schema +
               ".files SET seq = seq WHERE tab = ?1 RETURNING seq, records, uniq";
      }))
    return failed(rc);
  Using u{s};
  sqlite3_bind_int64(s, 1, f.tab);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return Status::FileNotFound;  // removed by another process
  if (rc != SQLITE_ROW) return failed(rc);
  f.stats.seq = sqlite3_column_int64(s, 0);
  f.stats.records = sqlite3_column_int64(s, 1);
  f.stats.unique = uniqueOf(blobOf(s, 2), f.nkeys());
  f.stats.live = true;
  rc = sqlite3_step(s);
  return rc == SQLITE_DONE ? Status::Ok : failed(rc);
}

Status SqliteStore::saveStats() {
  for (auto& f : files_) {
    if (!f || !f->stats.live) continue;
    sqlite3_stmt*& s = f->dir->saveStats;
    if (int rc = prepare(s, [&] {
          return "UPDATE " + f->dir->schema +
                 ".files SET seq = ?2, records = ?3, uniq = ?4 WHERE tab = ?1";
        }))
      return failed(rc);
    Using u{s};
    std::string blob = uniqueBlob(f->stats.unique);
    sqlite3_bind_int64(s, 1, f->tab);
    sqlite3_bind_int64(s, 2, f->stats.seq);
    sqlite3_bind_int64(s, 3, f->stats.records);
    sqlite3_bind_blob(s, 4, blob.data(), int(blob.size()), SQLITE_STATIC);
    if (int rc = sqlite3_step(s); rc != SQLITE_DONE) return failed(rc);
  }
  return Status::Ok;
}

void SqliteStore::dropStats() {
  for (auto& f : files_)
    if (f) f->stats.live = false;
}

// Writes the counts back and commits, waiting a while for readers to let go. Busy past that:
// 85, and the transaction stays open for the caller to retry or abort.
Status SqliteStore::commitNow() {
  if (Status st = saveStats(); st != Status::Ok) return st;
  auto deadline = std::chrono::steady_clock::now() + CommitPatience;
  int rc;
  while ((rc = exec("COMMIT")) == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (rc == SQLITE_BUSY && !sqlite3_get_autocommit(db_)) return Status::FileLocked;
  if (rc != SQLITE_OK) return Status::IoError;
  dropStats();
  return Status::Ok;
}

Status SqliteStore::create(const std::string& path, const RecDef& def, bool replace) {
  Dir* d = dirFor(path);
  if (!d) return Status::FileNotFound;
  std::string name = baseOf(path);
  // A directory's database is built aside and linked into place, so that a reader never sees
  // half of one and two stations creating it at once both use the same.
  std::string file = d->path + "/" + DirectoryDatabase;
  struct stat sb {};
  if (::stat(file.c_str(), &sb) != 0) {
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
    if (rc == SQLITE_OK && link(tmp.c_str(), file.c_str()) != 0 && errno != EEXIST)
      rc = SQLITE_CANTOPEN;
    unlink(tmp.c_str());
    if (rc != SQLITE_OK) return Status::IoError;
    syncDir(d->path);
  }
  if (!d->attached)
    if (Status st = attach(*d); st != Status::Ok) return st;
  d->used = ++clock_;
  bool own = !inTxn_;
  if (own && beginWriting({d}) != SQLITE_OK) {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    return Status::FileLocked;
  }
  auto run = [&](const std::string& sql, auto bind) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      bind(s);
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      }
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? Status::Ok : failed(rc);
  };
  auto bindName = [&](sqlite3_stmt* s) {
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  };
  int64_t old = 0;
  Status st = Status::Ok;
  {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, ("SELECT tab FROM " + d->schema + ".files WHERE name = ?1").c_str(), -1,
                       &s, nullptr);
    bindName(s);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) old = sqlite3_column_int64(s, 0);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) st = failed(rc);
    sqlite3_finalize(s);
  }
  if (st == Status::Ok && old && !replace) st = Status::FileExists;
  // A file this process has open is not replaced under its positions.
  for (const auto& f : files_)
    if (st == Status::Ok && f && f->dir == d && f->tab == old) st = Status::FileLocked;
  std::string dropped = d->schema + ".r" + std::to_string(old);
  if (st == Status::Ok && old) st = run("DROP TABLE " + dropped, [](sqlite3_stmt*) {});
  if (st == Status::Ok && old)
    st = run("DELETE FROM " + d->schema + ".files WHERE tab = " + std::to_string(old),
             [](sqlite3_stmt*) {});
  uint32_t fileId = 0;
  std::string idBytes = randomBytes(4);
  std::memcpy(&fileId, idBytes.data(), 4);
  fileId %= 0x7fffffff;  // 0x7fffffff is the lock file's own
  std::string defBuf = createBuffer(def);
  std::string unique = uniqueBlob(std::vector<int64_t>(def.keys.size(), 0));
  if (st == Status::Ok)
    st = run("INSERT INTO " + d->schema + ".files(name, file_id, def, uniq) VALUES(?1, ?2, ?3, ?4)",
             [&](sqlite3_stmt* s) {
               bindName(s);
               sqlite3_bind_int64(s, 2, fileId);
               sqlite3_bind_blob(s, 3, defBuf.data(), int(defBuf.size()), SQLITE_STATIC);
               sqlite3_bind_blob(s, 4, unique.data(), int(unique.size()), SQLITE_STATIC);
             });
  if (st == Status::Ok) {
    std::string t = "r" + std::to_string(sqlite3_last_insert_rowid(db_));
    std::string sql = "CREATE TABLE " + d->schema + "." + t +
                      "(id INTEGER PRIMARY KEY, ver INT NOT NULL, data BLOB NOT NULL";
    for (size_t k = 0; k < def.keys.size(); ++k) {
      sql += ", " + keyColumn('k', int(k)) + " BLOB";
      if (def.keys[k].dup) sql += ", " + keyColumn('o', int(k)) + " INT";
    }
    sql += ") STRICT;";
    // NULL (a null key) is never equal to another, so a unique index holds any number.
    for (size_t k = 0; k < def.keys.size(); ++k) {
      std::string on = " ON " + t + "(" + keyColumn('k', int(k));
      sql += def.keys[k].dup ? "CREATE INDEX " + d->schema + "." + t + keyColumn('x', int(k)) + on +
                                   ", " + keyColumn('o', int(k)) + ");"
                             : "CREATE UNIQUE INDEX " + d->schema + "." + t +
                                   keyColumn('x', int(k)) + on + ");";
    }
    int rc = exec(sql);
    if (rc != SQLITE_OK) st = failed(rc);
  }
  if (!own) return st;
  if (st == Status::Ok && exec("COMMIT") != SQLITE_OK) st = Status::IoError;
  if (st != Status::Ok && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  return st;
}

Status SqliteStore::open(const std::string& path, int& handle) {
  Dir* d = dirFor(path);
  if (!d) return Status::FileNotFound;
  std::string name = baseOf(path);
  for (size_t h = 0; h < files_.size(); ++h) {
    if (files_[h] && files_[h]->dir == d && upper(files_[h]->name) == upper(name)) {
      ++files_[h]->refs;
      handle = int(h);
      return Status::Ok;
    }
  }
  // A name the directory's database does not hold is not a record file when something else
  // of that name is there, a file of the layout before directories had one database included.
  auto missing = [&] {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? Status::NotRecordFile
                                                                 : Status::FileNotFound;
  };
  auto f = std::make_unique<File>();
  f->dir = d;
  f->name = name;
  d->used = ++clock_;
  auto deadline = std::chrono::steady_clock::now() + ReadPatience;
  Status status;
  do {
    status = d->attached ? Status::Ok : attach(*d);
    if (status == Status::FileNotFound) return missing();
    if (status == Status::Ok) status = load(*f);
  } while (status == Status::FileLocked && std::chrono::steady_clock::now() < deadline);
  if (status == Status::FileNotFound) status = missing();
  if (status != Status::Ok) {
    if (d->files == 0) (void)detach(*d);
    return status;
  }
  f->refs = 1;
  ++d->files;
  size_t h = 0;
  while (h < files_.size() && files_[h]) ++h;
  if (h == files_.size()) files_.emplace_back();
  files_[h] = std::move(f);
  handle = int(h);
  return Status::Ok;
}

Status SqliteStore::load(File& f) {
  sqlite3_stmt* s = nullptr;
  int rc =
      sqlite3_prepare_v2(db_,
                         ("SELECT tab, file_id, def, owner_salt, owner_hash, owner_level FROM " +
                          f.dir->schema + ".files WHERE name = ?1")
                             .c_str(),
                         -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(s);
    return (rc & 0xff) == SQLITE_ERROR ? Status::NotRecordFile : failed(rc);
  }
  sqlite3_bind_text(s, 1, f.name.c_str(), -1, SQLITE_TRANSIENT);
  rc = stepRead(s);
  Status status = Status::Ok;
  if (rc == SQLITE_ROW) {
    auto text = [&](int c) {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
      return std::string(t ? t : "");
    };
    f.tab = sqlite3_column_int64(s, 0);
    f.fileId = uint32_t(sqlite3_column_int64(s, 1));
    std::string def;
    assignBlob(def, s, 2);
    f.info.ownerSalt = text(3);
    f.info.ownerHash = text(4);
    f.info.ownerLevel = sqlite3_column_int(s, 5);
    if (parseCreateBuffer(def, f.info.def) != Status::Ok) status = Status::NotRecordFile;
  } else {
    status = rc == SQLITE_DONE ? Status::FileNotFound : failed(rc);
  }
  sqlite3_finalize(s);
  if (status != Status::Ok) return status;
  f.table = f.dir->schema + ".r" + std::to_string(f.tab);
  f.seeks.assign(f.nkeys(), {});
  f.fetches.assign(f.nkeys(), nullptr);
  f.others.assign(f.nkeys(), nullptr);
  // The record table must have the columns the keys need.
  std::string cols = "id, ver, data";
  for (int k = 0; k < f.nkeys(); ++k) cols += ", " + keyColumn('k', k) + ", " + f.order(k);
  rc = sqlite3_prepare_v2(db_, ("SELECT " + cols + " FROM " + f.table + " LIMIT 0").c_str(), -1, &s,
                          nullptr);
  sqlite3_finalize(s);
  return rc == SQLITE_OK ? Status::Ok : Status::NotRecordFile;
}

void SqliteStore::close(int h) {
  if (--files_[h]->refs == 0) dropClosed();
}

// Files no longer open leave the connection, and directories without open files with them,
// unless the transaction still holds them.
void SqliteStore::dropClosed() {
  for (auto& f : files_) {
    if (!f || f->refs > 0) continue;
    if (f->dir->attached && sqlite3_txn_state(db_, f->dir->schema.c_str()) != SQLITE_TXN_NONE)
      continue;
    --f->dir->files;
    f.reset();
  }
  for (auto& d : dirs_)
    if (d->files == 0 && d->attached &&
        sqlite3_txn_state(db_, d->schema.c_str()) == SQLITE_TXN_NONE)
      (void)detach(*d);
}

Status SqliteStore::seek(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row) {
  if (Status st = ready(h); st != Status::Ok) return st;
  File& f = *files_[h];
  sqlite3_stmt*& s = f.seeks[keyno][int(how)];
  if (int rc = prepare(s, [&] { return seekSql(f.table, keyno, f.dup(keyno), how); }))
    return failed(rc);
  Using u{s};
  if (how != Seek::First && how != Seek::Last) {
    sqlite3_bind_blob(s, 1, k.data(), int(k.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, o);
  }
  int rc = stepRead(s);
  if (rc == SQLITE_DONE) return how == Seek::Equal ? Status::KeyNotFound : Status::EndOfFile;
  if (rc != SQLITE_ROW) return failed(rc);
  readRow(s, row);
  return Status::Ok;
}

Status SqliteStore::fetch(int h, int64_t id, int keyno, RecRow& row) {
  if (Status st = ready(h); st != Status::Ok) return st;
  File& f = *files_[h];
  sqlite3_stmt*& s = f.fetches[keyno];
  if (int rc = prepare(s, [&] {
        return "SELECT id, ver, data, " + keyColumn('k', keyno) + ", " + f.order(keyno) + " FROM " +
               f.table + " WHERE id = ?1";
      }))
    return failed(rc);
  Using u{s};
  sqlite3_bind_int64(s, 1, id);
  int rc = stepRead(s);
  if (rc == SQLITE_DONE) return Status::InvalidPosition;
  if (rc != SQLITE_ROW) return failed(rc);
  readRow(s, row);
  return Status::Ok;
}

// Whether a record other than id has key image key on key k.
Status SqliteStore::othersWithKey(File& f, int k, const std::string& key, int64_t id, bool& found) {
  sqlite3_stmt*& s = f.others[k];
  if (int rc = prepare(s, [&] {
        return "SELECT 1 FROM " + f.table + " WHERE " + keyColumn('k', k) +
               " = ?1 AND id <> ?2 LIMIT 1";
      }))
    return failed(rc);
  Using u{s};
  sqlite3_bind_blob(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
  sqlite3_bind_int64(s, 2, id);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed(rc);
  found = rc == SQLITE_ROW;
  return Status::Ok;
}

Status SqliteStore::insert(int h, std::string_view data, const RecKeys& keys, int keyno,
                           RecRow& row) {
  return write(h, [&](File& f) {
    int n = f.nkeys();
    if (!f.ins) {
      std::string cols = "id, ver, data", vals = "?1, 0, ?2";
      for (int k = 0; k < n; ++k) {
        cols += ", " + keyColumn('k', k);
        vals += ", ?" + std::to_string(k + 3);
        if (f.dup(k)) cols += ", " + keyColumn('o', k), vals += ", ?1";
      }
      std::string sql = "INSERT INTO " + f.table + "(" + cols + ") VALUES(" + vals + ")";
      if (int rc = prepare(f.ins, [&] { return sql; })) return failed(rc);
    }
    int64_t id = f.stats.seq + 1;
    std::vector<int> added;
    if (Status st = distinctChange(f.info.def, RecKeys(size_t(n)), keys, others(f, id), added);
        st != Status::Ok)
      return st;
    sqlite3_stmt* s = f.ins;
    Using u{s};
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_blob(s, 2, data.data(), int(data.size()), SQLITE_STATIC);
    for (int k = 0; k < n; ++k) bindKey(s, k + 3, keys[k]);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) return failed(rc);
    f.stats.seq = id;
    ++f.stats.records;
    for (int k = 0; k < n; ++k) f.stats.unique[k] += added[k];
    writtenRow(row, id, 0, f.dup(keyno) ? id : 0, keys[keyno], data);
    return Status::Ok;
  });
}

Status SqliteStore::update(int h, int64_t id, int64_t ver, std::string_view before, int64_t o,
                           std::string_view data, const RecKeys& keys, int keyno, RecRow& row) {
  return write(h, [&](File& f) {
    int n = f.nkeys();
    RecKeys was = recordKeys(f.info.def, before);
    uint64_t mask = 0;
    for (int k = 0; k < n; ++k) {
      if (keys[k] == was[k]) continue;
      if (!f.info.def.keys[k].mod) {
        RecRow now;
        Status st = fetch(h, id, keyno, now);
        return st == Status::Ok && now.ver == ver ? Status::KeyNotModifiable : Status::Conflict;
      }
      mask |= uint64_t(1) << k;
    }
    std::vector<int> change;
    if (Status st = distinctChange(f.info.def, was, keys, others(f, id), change); st != Status::Ok)
      return st;
    // The order on keyno when its key stays and nobody said it.
    bool moves = mask >> keyno & 1;
    if (!moves && o < 0 && f.dup(keyno)) {
      RecRow now;
      if (Status st = fetch(h, id, keyno, now); st != Status::Ok)
        return st == Status::InvalidPosition ? Status::Conflict : st;
      o = now.o;
    }
    sqlite3_stmt*& s = f.updates[mask];
    if (int rc = prepare(s, [&] {
          std::string set = "ver = ver + 1, data = ?2";
          for (int k = 0; k < n; ++k) {
            if (!(mask >> k & 1)) continue;
            set += ", " + keyColumn('k', k) + " = ?" + std::to_string(4 + 2 * k);
            if (f.dup(k)) set += ", " + keyColumn('o', k) + " = ?" + std::to_string(5 + 2 * k);
          }
          return "UPDATE " + f.table + " SET " + set + " WHERE id = ?1 AND ver = ?3";
        }))
      return failed(rc);
    // A duplicate keeps its place while its key stays; a new key puts it last in its group.
    int64_t seq = f.stats.seq;
    Using u{s};
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_blob(s, 2, data.data(), int(data.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 3, ver);
    for (int k = 0; k < n; ++k) {
      if (!(mask >> k & 1)) continue;
      bindKey(s, 4 + 2 * k, keys[k]);
      if (f.dup(k)) {
        sqlite3_bind_int64(s, 5 + 2 * k, ++seq);
        if (k == keyno) o = seq;
      }
    }
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) return failed(rc);
    // Nothing matched: the record changed or went since it was read.
    if (sqlite3_changes(db_) != 1) return Status::Conflict;
    f.stats.seq = seq;
    for (int k = 0; k < n; ++k) f.stats.unique[k] += change[k];
    writtenRow(row, id, ver + 1, f.dup(keyno) ? o : 0, keys[keyno], data);
    return Status::Ok;
  });
}

Status SqliteStore::remove(int h, int64_t id, int64_t ver, std::string_view before) {
  return write(h, [&](File& f) {
    std::vector<int> change;
    if (Status st = distinctChange(f.info.def, recordKeys(f.info.def, before),
                                   RecKeys(size_t(f.nkeys())), others(f, id), change);
        st != Status::Ok)
      return st;
    if (int rc = prepare(f.del,
                         [&] { return "DELETE FROM " + f.table + " WHERE id = ?1 AND ver = ?2"; }))
      return failed(rc);
    Using u{f.del};
    sqlite3_bind_int64(f.del, 1, id);
    sqlite3_bind_int64(f.del, 2, ver);
    int rc = sqlite3_step(f.del);
    if (rc != SQLITE_DONE) return failed(rc);
    if (sqlite3_changes(db_) != 1) return Status::Conflict;
    --f.stats.records;
    for (int k = 0; k < f.nkeys(); ++k) f.stats.unique[k] += change[k];
    return Status::Ok;
  });
}

Status SqliteStore::count(int h, uint32_t& records, std::vector<uint32_t>& unique) {
  if (Status st = ready(h); st != Status::Ok) return st;
  File& f = *files_[h];
  int64_t n = 0;
  std::vector<int64_t> u;
  if (f.stats.live) {
    n = f.stats.records;
    u = f.stats.unique;
  } else {
    sqlite3_stmt*& s = f.dir->readStats;
    if (int rc = prepare(s, [&] {
          return "SELECT records, uniq FROM " + f.dir->schema + ".files WHERE tab = ?1";
        }))
      return failed(rc);
    Using us{s};
    sqlite3_bind_int64(s, 1, f.tab);
    int rc = stepRead(s);
    if (rc == SQLITE_DONE) return Status::FileNotFound;
    if (rc != SQLITE_ROW) return failed(rc);
    n = sqlite3_column_int64(s, 0);
    u = uniqueOf(blobOf(s, 1), f.nkeys());
  }
  records = uint32_t(n);
  unique.assign(u.begin(), u.end());
  return Status::Ok;
}

Status SqliteStore::setOwner(int h, const std::string& salt, const std::string& hash, int level) {
  return write(h, [&](File& f) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_,
                                ("UPDATE " + f.dir->schema +
                                 ".files SET owner_salt = ?1, owner_hash = ?2, owner_level = ?3"
                                 " WHERE tab = ?4")
                                    .c_str(),
                                -1, &s, nullptr);
    sqlite3_bind_text(s, 1, salt.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, hash.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 3, level);
    sqlite3_bind_int64(s, 4, f.tab);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return failed(rc);
    f.info.ownerSalt = salt;
    f.info.ownerHash = hash;
    f.info.ownerLevel = level;
    return Status::Ok;
  });
}

Status SqliteStore::lock(int h, int64_t id) {
  const File& f = *files_[h];
  if (f.dir->lockfd < 0) return Status::LockError;
  return locks_.take(f.dir->lockfd, f.fileId, id) ? Status::Ok : Status::RecordLocked;
}

void SqliteStore::unlock(int h, int64_t id) {
  const File& f = *files_[h];
  if (f.dir->lockfd >= 0) locks_.give(f.dir->lockfd, f.fileId, id);
}

bool SqliteStore::locked(int h, int64_t id) const {
  const File& f = *files_[h];
  return f.dir->lockfd >= 0 && locks_.held(f.dir->lockfd, f.fileId, id);
}

bool SqliteStore::lockedElsewhere(int h, int64_t id) const {
  const File& f = *files_[h];
  return f.dir->lockfd >= 0 && locks_.heldElsewhere(f.dir->lockfd, f.fileId, id);
}

Status SqliteStore::markWritten(int h) {
  return lock(h, WrittenMark) == Status::Ok ? Status::Ok : Status::FileLocked;
}

void SqliteStore::unmarkWritten(int h) {
  unlock(h, WrittenMark);
}

Status SqliteStore::awaitWriters(int h, bool wait) {
  const File& f = *files_[h];
  int fd = f.dir->lockfd;
  auto written = [&] { return fd >= 0 && locks_.heldElsewhere(fd, f.fileId, WrittenMark); };
  if (!written()) return Status::Ok;
  if (!wait) return Status::FileLocked;
  locks_.setWaiting(fd, true);
  auto end = std::chrono::steady_clock::now() + BeginPatience;
  bool still;
  while ((still = written()) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  locks_.setWaiting(fd, false);
  return still ? Status::FileLocked : Status::Ok;
}

Status SqliteStore::begin(bool exclusive) {
  if (!exclusive) return started(exec("BEGIN"));
  // The write lock of every directory with open files is taken at once, so all open files join.
  std::vector<Dir*> open;
  std::vector<int> lockfds;
  for (auto& d : dirs_) {
    if (d->files == 0) continue;
    open.push_back(d.get());
    if (d->lockfd >= 0) lockfds.push_back(d->lockfd);
  }
  if (int(open.size()) > maxAttached_) return Status::TransactionMaxFiles;
  for (Dir* d : open)
    if (!d->attached)
      if (Status st = attach(*d); st != Status::Ok) return st;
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
  sqlite3_busy_timeout(db_, 0);
  int rc;
  for (auto end = now() + BeginPatience; (rc = beginWriting(open)) == SQLITE_BUSY && now() < end;) {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    if (waitingFds_.empty()) {
      for (int fd : lockfds) locks_.setWaiting(fd, true);
      waitingFds_ = lockfds;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Refused, the station keeps showing that it waits while its caller pauses to begin again.
  if (rc != SQLITE_BUSY) stopWaiting();
  sqlite3_busy_timeout(db_, BusyMs);
  return started(rc);
}

// A transaction holding the write lock of each of dirs, and of nothing else: the station's
// main database stays out of it, so that a commit of one directory is one database's commit
// (BEGIN IMMEDIATE would lock the main database too, and every commit would need a
// super-journal).
int SqliteStore::beginWriting(const std::vector<Dir*>& dirs) {
  int rc = exec("BEGIN");
  for (Dir* d : dirs)
    if (rc == SQLITE_OK) rc = exec("UPDATE " + d->schema + ".files SET tab = tab WHERE 0");
  return rc;
}

Status SqliteStore::started(int rc) {
  if (rc != SQLITE_OK) {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    return statusOf(rc);
  }
  inTxn_ = true;
  txnLost_ = false;
  return Status::Ok;
}

Status SqliteStore::commit() {
  if (txnLost_ || sqlite3_get_autocommit(db_)) {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    inTxn_ = txnLost_ = false;
    dropStats();
    dropClosed();
    return Status::IoError;
  }
  Status st = commitNow();
  // Still busy: the transaction stays open for the caller to retry or abort.
  if (st == Status::FileLocked) return st;
  if (st != Status::Ok && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  dropStats();
  inTxn_ = txnLost_ = false;
  dropClosed();
  return st;
}

Status SqliteStore::rollback() {
  int rc = sqlite3_get_autocommit(db_) ? SQLITE_OK : exec("ROLLBACK");
  inTxn_ = txnLost_ = false;
  dropStats();
  dropClosed();
  return statusOf(rc);
}

}  // namespace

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
    rc = sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
  }
  sqlite3_finalize(s);
  if (rc == SQLITE_OK && tab)
    rc = sqlite3_exec(c, ("DROP TABLE r" + std::to_string(tab)).c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(c);
  return rc != SQLITE_OK ? statusOf(rc) : tab ? Status::Ok : Status::FileNotFound;
}

std::unique_ptr<RecStore> sqliteStore(const std::string& mainPath) {
  sqlite3* db = nullptr;
  createShared(mainPath);
  int rc = sqlite3_open_v2(
      mainPath.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, BusyMs);
  sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr,
               nullptr);
  return std::make_unique<SqliteStore>(db);
}

}  // namespace orv
