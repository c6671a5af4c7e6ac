#include "recman/recfile.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "base/filemode.h"
#include "base/sha256.h"
#include "base/text.h"
#include "recman/reckey.h"
#include "recman/reclock.h"
#include "recman/sqlcatalog.h"
#include "recman/sqlstep.h"
#include "recman/sqltable.h"
#include "recman/sqlturns.h"

namespace orv {
namespace {

// End Transaction waits this long for readers to leave the files it commits.
constexpr auto CommitPatience = std::chrono::seconds(5);

StatementWatcher* gWatcher = nullptr;
// The connections of the stores alive, so that a watcher set later sees them too.
std::vector<sqlite3*>& connections() {
  static std::vector<sqlite3*> all;
  return all;
}

int traced(unsigned event, void* ctx, void* p, void* x) {
  auto* w = static_cast<StatementWatcher*>(ctx);
  auto* s = static_cast<sqlite3_stmt*>(p);
  if (!sqlite3_sql(s)) return 0;  // SQLite's own read of a schema
  if (event == SQLITE_TRACE_STMT) {
    const char* sql = static_cast<const char*>(x);
    if (std::strncmp(sql, "--", 2) == 0) return 0;  // a trigger's part of the statement
    char* expanded = sqlite3_expanded_sql(s);
    w->began(s, sqlite3_sql(s), expanded ? expanded : "");
    sqlite3_free(expanded);
  } else if (event == SQLITE_TRACE_ROW) {
    w->row(s);
  } else if (event == SQLITE_TRACE_PROFILE) {
    // Still running here only when reset before its end.
    w->ended(s, !sqlite3_stmt_busy(s));
  }
  return 0;
}

void trace(sqlite3* db, StatementWatcher* w) {
  if (w)
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE, traced, w);
  else
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
}

class SqliteStore final : public RecStore {
 public:
  explicit SqliteStore(sqlite3* db) : db_(db) {
    maxAttached_ = sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1);
    connections().push_back(db_);
    if (gWatcher) trace(db_, gWatcher);
  }
  ~SqliteStore() override {
    auto& all = connections();
    all.erase(std::find(all.begin(), all.end(), db_));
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
  Status claim(int h) override;
  Status awaitClaims(int h, bool wait) override;
  Status begin(bool exclusive) override;
  Status commit() override;
  Status rollback() override;
  void abandon() override {
    turns_.abandon();
    locks_.abandon();
  }

 private:
  int exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }
  // Status of a failed statement; notes a transaction that SQLite rolled back by itself.
  Status failed(int rc) {
    if (inTxn_ && sqlite3_get_autocommit(db_) && !txnLost_) {
      txnLost_ = true;
      ++ended_;  // what the runs read in it is gone with it
    }
    return sqliteStatus(rc);
  }
  template <class Sql>
  int prepare(sqlite3_stmt*& s, Sql sql) {
    return prepareOnce(db_, s, sql);
  }
  Dir* dirFor(const std::string& path);
  Status attach(Dir& d);
  Status detach(Dir& d);
  bool detachIdle();
  Status load(File& f);
  // Every call but a Begin ends showing that the station waits to begin.
  Status ready(int h) {
    turns_.stopWaiting();
    File& f = *files_[h];
    f.dir->used = ++clock_;
    return f.dir->attached ? Status::Ok : attach(*f.dir);
  }
  Status writable() const { return txnLost_ ? Status::IoError : Status::Ok; }
  // What the file's runs were read at: it grows with every commit in its directory, every
  // write here and every transaction's end.
  uint64_t stamp(const File& f) const {
    return RecLocks::commitsOf(f.dir->commits) + f.writes + ended_;
  }
  bool writerElsewhere(const Dir& d);
  void noteCommits();
  template <class Work>
  Status write(int h, Work op);
  Status liveStats(File& f);
  Status saveStats();
  void dropStats(bool committed);
  Status commitNow();
  int beginWriting(const std::vector<Dir*>& dirs);
  Status started(int rc);
  void ended();
  void dropClosed();
  Status othersWithKey(File& f, int k, const std::string& key, int64_t id, bool& found);
  // How record id going from keys was to keys now changes the distinct-value counts (into
  // change_), asking the database only about images not known to be had; kept_[k]: whether
  // another record keeps the image the record leaves on key k.
  Status distinct(File& f, int64_t id, const RecKeys& was, const RecKeys& now);
  // Once the write is made: what it tells of the images it left and took.
  void learn(File& f, const RecKeys& was, const RecKeys& now);
  // Keys of a record that has none, for n keys at least.
  const RecKeys& noKeys(size_t n) {
    if (none_.size() < n) none_.resize(n);
    return none_;
  }

  sqlite3* db_;
  int maxAttached_ = 10;
  int nattached_ = 0;
  uint64_t clock_ = 0;
  int schemas_ = 0;
  bool inTxn_ = false;
  bool txnLost_ = false;
  uint64_t ended_ = 0;
  std::vector<std::unique_ptr<File>> files_;
  std::vector<std::unique_ptr<Dir>> dirs_;
  RecLocks locks_;
  StationTurns turns_{locks_};
  // Scratch of the writes' distinct-value counting, kept for its buffers.
  std::vector<int> change_;
  std::vector<char> kept_;
  RecKeys none_;
  RecKeys was_;  // the key images of a record as read, before its write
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
  d->commits = locks_.commitCount(d->lockfd);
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
  if (rc != SQLITE_OK) return sqliteStatus(rc);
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
    if (int rc = exec("BEGIN")) return sqliteStatus(rc);
    inTxn_ = true;
  }
  ++f.writes;
  Status st = liveStats(f);
  if (st == Status::Ok) st = op(f);
  if (!own) return st;
  if (st == Status::Ok) st = commitNow();
  if (st != Status::Ok) {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    dropStats(false);
  }
  inTxn_ = txnLost_ = false;
  ++ended_;
  return st;
}

// The file's counts for this transaction. The statement that reads them writes the row, so
// that the directory's write lock comes with them and nobody else changes them meanwhile.
Status SqliteStore::liveStats(File& f) {
  if (f.stats.live) return Status::Ok;
  sqlite3_stmt*& s = f.dir->loadStats;
  if (int rc = prepare(s, [&] { return liveStatsSql(f.dir->schema); })) return failed(rc);
  Using u{s};
  sqlite3_bind_int64(s, 1, f.tab);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return Status::FileNotFound;  // removed by another process
  if (rc != SQLITE_ROW) return failed(rc);
  f.stats.seq = sqlite3_column_int64(s, 0);
  f.stats.records = sqlite3_column_int64(s, 1);
  f.stats.unique = uniqueOf(blobOf(s, 2), f.nkeys());
  f.stats.live = true;
  f.known.check(size_t(f.nkeys()), f.stats.seq, f.stats.records);
  rc = sqlite3_step(s);
  return rc == SQLITE_DONE ? Status::Ok : failed(rc);
}

Status SqliteStore::saveStats() {
  for (auto& f : files_) {
    if (!f || !f->stats.live) continue;
    sqlite3_stmt*& s = f->dir->saveStats;
    if (int rc = prepare(s, [&] { return saveStatsSql(f->dir->schema); })) return failed(rc);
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

// Readers elsewhere learn of the commit before it is made: whatever they read before it is
// then no longer taken as current.
void SqliteStore::noteCommits() {
  for (auto& d : dirs_)
    if (d->attached && sqlite3_txn_state(db_, d->schema.c_str()) == SQLITE_TXN_WRITE)
      RecLocks::noteCommit(d->commits);
}

// Whether another process holds the directory's write lock: what it writes may be committed
// without its count changing again, so nothing read meanwhile is kept.
bool SqliteStore::writerElsewhere(const Dir& d) {
  if (sqlite3_txn_state(db_, d.schema.c_str()) == SQLITE_TXN_WRITE) return false;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db_, d.schema.c_str(), SQLITE_FCNTL_FILE_POINTER, &file) !=
          SQLITE_OK ||
      !file || !file->pMethods)
    return true;
  int reserved = 1;
  return file->pMethods->xCheckReservedLock(file, &reserved) != SQLITE_OK || reserved;
}

// The transaction's counts go: committed, they are what the catalog rows now hold.
void SqliteStore::dropStats(bool committed) {
  for (auto& f : files_) {
    if (!f || !f->stats.live) continue;
    if (committed)
      f->known.committed(f->stats.seq, f->stats.records);
    else
      f->known.forget();
    f->stats.live = false;
  }
}

// Writes the counts back and commits, waiting a while for readers to let go. Busy past that:
// 85, and the transaction stays open for the caller to retry or abort.
Status SqliteStore::commitNow() {
  if (Status st = saveStats(); st != Status::Ok) return st;
  noteCommits();
  auto deadline = std::chrono::steady_clock::now() + CommitPatience;
  int rc;
  while ((rc = exec("COMMIT")) == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (rc == SQLITE_BUSY && !sqlite3_get_autocommit(db_)) return Status::FileLocked;
  if (rc != SQLITE_OK) return Status::IoError;
  dropStats(true);
  return Status::Ok;
}

Status SqliteStore::create(const std::string& path, const RecDef& def, bool replace) {
  turns_.stopWaiting();
  Dir* d = dirFor(path);
  if (!d) return Status::FileNotFound;
  std::string name = baseOf(path);
  if (Status st = makeDirectoryDatabase(d->path); st != Status::Ok) return st;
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
    std::string sql = recordTableSql(d->schema, t, def);
    int rc = exec(sql);
    if (rc != SQLITE_OK) st = failed(rc);
  }
  if (!own) return st;
  if (st == Status::Ok) noteCommits();
  if (st == Status::Ok && exec("COMMIT") != SQLITE_OK) st = Status::IoError;
  if (st != Status::Ok && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  ++ended_;
  return st;
}

Status SqliteStore::open(const std::string& path, int& handle) {
  turns_.stopWaiting();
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
  int rc = sqlite3_prepare_v2(db_, catalogRowSql(f.dir->schema).c_str(), -1, &s, nullptr);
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
  f.prepareRoom();
  return checkColumns(db_, f) == SQLITE_OK ? Status::Ok : Status::NotRecordFile;
}

void SqliteStore::close(int h) {
  turns_.stopWaiting();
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

// A read answered from the key path's run when the run holds the answer and the file is as
// it was read; else read from the database, and kept for the reads after it when no other
// process is writing the directory.
Status SqliteStore::seek(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row) {
  if (Status st = ready(h); st != Status::Ok) return st;
  File& f = *files_[h];
  KeyRun& run = f.runs[keyno];
  const uint64_t now = stamp(f);
  if (run.stamp != now) run.clear();
  const SeekPlan plan = planSeek(how, k, o);
  KeyRun::Answer a = run.answer(plan, row);
  if (a == KeyRun::Answer::Unknown) {
    const bool keep = f.dir->commits && !writerElsewhere(*f.dir);
    if (!keep) run.clear();
    KeyRun::Fill fill = run.fillFor(plan);
    if (!keep) fill.limit = 1;
    if (int rc = fillRun(db_, f, keyno, fill, run); rc != SQLITE_DONE) {
      run.clear();
      return failed(rc);
    }
    run.stamp = now;
    a = run.answer(plan, row);
    if (!keep) run.clear();
  }
  if (a == KeyRun::Answer::None)
    return how == Seek::Equal ? Status::KeyNotFound : Status::EndOfFile;
  return Status::Ok;
}

Status SqliteStore::fetch(int h, int64_t id, int keyno, RecRow& row) {
  if (Status st = ready(h); st != Status::Ok) return st;
  File& f = *files_[h];
  // The record just read, when nothing can have changed it since: a locked read's look again.
  const KeyRun& run = f.runs[keyno];
  if (const RecRow* r = run.lastGiven(id); r && run.stamp == stamp(f)) {
    row.id = r->id;
    row.ver = r->ver;
    row.data.assign(r->data);
    row.k.assign(r->k);
    row.o = r->o;
    return Status::Ok;
  }
  int rc = fetchRow(db_, f, id, keyno, row);
  if (rc == SQLITE_DONE) return Status::InvalidPosition;
  return rc == SQLITE_ROW ? Status::Ok : failed(rc);
}

// Whether a record other than id has key image key on key k.
Status SqliteStore::othersWithKey(File& f, int k, const std::string& key, int64_t id, bool& found) {
  int rc = otherWithKey(db_, f, k, key, id);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed(rc);
  found = rc == SQLITE_ROW;
  return Status::Ok;
}

Status SqliteStore::distinct(File& f, int64_t id, const RecKeys& was, const RecKeys& now) {
  kept_.assign(was.size(), 0);
  // One reference captured: the callback is made without an allocation.
  struct Look {
    SqliteStore& store;
    File& f;
    const RecKeys& was;
    int64_t id;
  } look{*this, f, was, id};
  auto others = [&look](int k, const std::string& image, bool& found) {
    const bool leaving = look.was[k] && *look.was[k] == image;
    if (!leaving && look.f.known.has(k, image)) {
      found = true;
      return Status::Ok;
    }
    Status st = look.store.othersWithKey(look.f, k, image, look.id, found);
    if (leaving) look.store.kept_[k] = found;
    return st;
  };
  return distinctChange(f.info.def, was, now, others, change_);
}

void SqliteStore::learn(File& f, const RecKeys& was, const RecKeys& now) {
  for (int k = 0; k < f.nkeys(); ++k) {
    if (!f.dup(k) || was[k] == now[k]) continue;
    if (was[k] && kept_[k])
      f.known.add(k, *was[k]);
    else if (was[k])
      f.known.remove(k, *was[k]);
    if (now[k]) f.known.add(k, *now[k]);
  }
}

Status SqliteStore::insert(int h, std::string_view data, const RecKeys& keys, int keyno,
                           RecRow& row) {
  return write(h, [&](File& f) {
    int n = f.nkeys();
    int64_t id = f.stats.seq + 1;
    const RecKeys& none = noKeys(size_t(n));
    if (Status st = distinct(f, id, none, keys); st != Status::Ok) return st;
    if (int rc = insertRow(db_, f, id, data, keys); rc != SQLITE_DONE) return failed(rc);
    learn(f, none, keys);
    f.stats.seq = id;
    ++f.stats.records;
    for (int k = 0; k < n; ++k) f.stats.unique[k] += change_[k];
    writtenRow(row, id, 0, f.dup(keyno) ? id : 0, keys[keyno], data);
    return Status::Ok;
  });
}

Status SqliteStore::update(int h, int64_t id, int64_t ver, std::string_view before, int64_t o,
                           std::string_view data, const RecKeys& keys, int keyno, RecRow& row) {
  return write(h, [&](File& f) {
    int n = f.nkeys();
    RecKeys& was = was_;
    recordKeys(f.info.def, before, was);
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
    change_.clear();  // only a changed key changes the counts
    if (mask)
      if (Status st = distinct(f, id, was, keys); st != Status::Ok) return st;
    // The order on keyno when its key stays and nobody said it.
    bool moves = mask >> keyno & 1;
    if (!moves && o < 0 && f.dup(keyno)) {
      RecRow now;
      if (Status st = fetch(h, id, keyno, now); st != Status::Ok)
        return st == Status::InvalidPosition ? Status::Conflict : st;
      o = now.o;
    }
    // A duplicate keeps its place while its key stays; a new key puts it last in its group.
    int64_t seq = f.stats.seq;
    bool changed = false;
    int rc = updateRow(db_, f, mask, id, ver, data, keys, seq, keyno, o, changed);
    if (rc != SQLITE_DONE) return failed(rc);
    // Nothing matched: the record changed or went since it was read.
    if (!changed) return Status::Conflict;
    if (mask) learn(f, was, keys);
    f.stats.seq = seq;
    for (size_t k = 0; k < change_.size(); ++k) f.stats.unique[k] += change_[k];
    writtenRow(row, id, ver + 1, f.dup(keyno) ? o : 0, keys[keyno], data);
    return Status::Ok;
  });
}

Status SqliteStore::remove(int h, int64_t id, int64_t ver, std::string_view before) {
  return write(h, [&](File& f) {
    RecKeys& was = was_;
    recordKeys(f.info.def, before, was);
    const RecKeys& none = noKeys(size_t(f.nkeys()));
    if (Status st = distinct(f, id, was, none); st != Status::Ok) return st;
    bool changed = false;
    if (int rc = deleteRow(db_, f, id, ver, changed); rc != SQLITE_DONE) return failed(rc);
    if (!changed) return Status::Conflict;
    learn(f, was, none);
    --f.stats.records;
    for (int k = 0; k < f.nkeys(); ++k) f.stats.unique[k] += change_[k];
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
    if (int rc = prepare(s, [&] { return readStatsSql(f.dir->schema); })) return failed(rc);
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
    int rc = sqlite3_prepare_v2(db_, setOwnerSql(f.dir->schema).c_str(), -1, &s, nullptr);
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
  turns_.stopWaiting();
  const File& f = *files_[h];
  if (f.dir->lockfd < 0) return Status::LockError;
  return locks_.take(f.dir->lockfd, f.fileId, id) ? Status::Ok : Status::RecordLocked;
}

void SqliteStore::unlock(int h, int64_t id) {
  turns_.stopWaiting();
  const File& f = *files_[h];
  if (f.dir->lockfd >= 0) locks_.give(f.dir->lockfd, f.fileId, id);
}

bool SqliteStore::locked(int h, int64_t id) const {
  const File& f = *files_[h];
  return f.dir->lockfd >= 0 && locks_.held(f.dir->lockfd, f.fileId, id);
}

bool SqliteStore::lockedElsewhere(int h, int64_t id) const {
  const File& f = *files_[h];
  return f.dir->lockfd >= 0 && !turns_.claimedClear(f.dir->lockfd, f.fileId) &&
         locks_.heldElsewhere(f.dir->lockfd, f.fileId, id);
}

Status SqliteStore::claim(int h) {
  turns_.stopWaiting();
  const File& f = *files_[h];
  return turns_.claim(f.dir->lockfd, f.fileId, true);
}

Status SqliteStore::awaitClaims(int h, bool wait) {
  turns_.stopWaiting();
  const File& f = *files_[h];
  return turns_.awaitClaims(f.dir->lockfd, f.fileId, wait);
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
  sqlite3_busy_timeout(db_, 0);
  int rc = turns_.begin(lockfds, [&] {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    return beginWriting(open);
  });
  sqlite3_busy_timeout(db_, BusyMs);
  return started(rc);
}

// A transaction holding the write lock of each of dirs, and of nothing else: the station's
// main database stays out of it, so that a commit of one directory is one database's commit
// (BEGIN IMMEDIATE would lock the main database too, and every commit would need a
// super-journal).
int SqliteStore::beginWriting(const std::vector<Dir*>& dirs) {
  int rc = exec("BEGIN");
  // WHERE 0 matches no row, yet the UPDATE takes the write lock when it starts. After a failure
  // the remaining directories are left out, and the caller has to roll back.
  for (Dir* d : dirs)
    if (rc == SQLITE_OK) rc = exec("UPDATE " + d->schema + ".files SET tab = tab WHERE 0");
  return rc;
}

Status SqliteStore::started(int rc) {
  if (rc != SQLITE_OK) {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    return sqliteStatus(rc);
  }
  inTxn_ = true;
  txnLost_ = false;
  return Status::Ok;
}

Status SqliteStore::commit() {
  turns_.stopWaiting();
  Status st = Status::IoError;
  if (txnLost_ || sqlite3_get_autocommit(db_)) {
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  } else {
    st = commitNow();
    // Still busy: the transaction stays open for the caller to retry or abort.
    if (st == Status::FileLocked) return st;
    if (st != Status::Ok && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  }
  ended();
  return st;
}

Status SqliteStore::rollback() {
  turns_.stopWaiting();
  int rc = sqlite3_get_autocommit(db_) ? SQLITE_OK : exec("ROLLBACK");
  ended();
  return sqliteStatus(rc);
}

// After the transaction: its counts, its claims and the files closed meanwhile go.
void SqliteStore::ended() {
  inTxn_ = txnLost_ = false;
  ++ended_;
  dropStats(false);
  dropClosed();
  turns_.endClaims();
}

}  // namespace

void watchStatements(StatementWatcher* watcher) {
  gWatcher = watcher;
  for (sqlite3* db : connections()) trace(db, watcher);
}

std::unique_ptr<RecStore> sqliteStore(const std::string& mainPath) {
  // Nothing here asks SQLite how much memory it uses: without the count every allocation
  // goes without taking SQLite's memory lock. Only before SQLite's first use in the process.
  static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)configured;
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
