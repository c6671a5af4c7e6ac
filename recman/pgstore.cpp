#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include "base/text.h"
#include "recman/btrv.h"
#include "recman/pgcatalog.h"
#include "recman/pglocks.h"
#include "recman/pgruns.h"
#include "recman/pgsession.h"
#include "recman/recconfig.h"
#include "recman/reckey.h"
#include "recman/recsql.h"
#include "recman/recstore.h"

namespace orv {
namespace {

constexpr auto BeginPatience = std::chrono::seconds(2);
// Held reads see one snapshot of every file, which no write of this session can change.
constexpr const char* SnapshotBegin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
constexpr int HeldFew = 16;

struct File {
  std::string dir, name;
  int64_t tab = 0;
  std::string table;  // quoted
  int refs = 0;
  uint32_t fileId = 0;
  RecFileInfo info;
  Stats stats;
  bool wrote = false;  // in the transaction under way: its counts go back at the commit
  // What the transaction knows of the records while it holds the file's catalog row, when no
  // other can write them: the version of each record read or written, and the unique key
  // values a seek found on no record, and per unique key a value no record's is above. A
  // write these show will succeed need not wait.
  std::map<int64_t, int64_t> vers;
  std::set<std::pair<int, std::string>> absent;
  std::map<int, std::string> above;
  // By key: records read ahead while reads are held, good in the snapshot they were read in.
  std::vector<KeyRun> runs;
  // The snapshot the catalog row was read in (0: none), and the one the counts were, with them:
  // in that snapshot they stay as read, and a file closed is kept for opening again.
  uint64_t entryIn = 0, countsIn = 0;
  int64_t heldRecords = 0;
  std::vector<int64_t> heldUnique;
  // Whether no record has value v on unique key k.
  bool free(int k, const std::string& v) const {
    auto it = above.find(k);
    return absent.count({k, v}) || (it != above.end() && v > it->second);
  }
  // Record r now has value v on unique key k.
  void took(int k, const std::string& v) {
    absent.erase({k, v});
    if (auto it = above.find(k); it != above.end() && v > it->second) it->second = v;
  }
  int nkeys() const { return int(info.def.keys.size()); }
  bool dup(int k) const { return info.def.keys[k].dup; }
  std::string order(int k) const { return dup(k) ? keyColumn('o', k) : "CAST(0 AS BIGINT)"; }
};

class PgStore final : public RecStore {
 public:
  PgStore(PGconn* c, std::string url) : s_(c, std::move(url)), locks_(s_) {}
  Outcome init() {
    if (Status st = s_.settings(); st != Status::Ok)
      return {st, "the record server refused the session's settings: " + s_.lastError()};
    return makeCatalog(s_);
  }

  Status create(const std::string& path, const RecDef& def, bool replace) override;
  Status open(const std::string& path, int& handle) override;
  const RecFileInfo& info(int h) const override { return files_[h]->info; }
  void close(int h) override;
  Status seek(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row) override;
  Status seekForLock(int h, int keyno, Seek how, std::string_view k, int64_t o,
                     RecRow& row) override;
  void readAhead(int h, int keyno, Seek how, std::string_view k, int64_t o) override;
  Status fetch(int h, int64_t id, int keyno, RecRow& row) override;
  Status insert(int h, std::string_view data, const RecKeys& keys, int keyno, RecRow& row) override;
  Status update(int h, int64_t id, int64_t ver, std::string_view before, int64_t o,
                std::string_view data, const RecKeys& keys, int keyno, RecRow& row) override;
  Status remove(int h, int64_t id, int64_t ver, std::string_view before) override;
  Status count(int h, uint32_t& records, std::vector<uint32_t>& unique) override;
  Status setOwner(int h, const std::string& salt, const std::string& hash, int level) override;
  Status lock(int h, int64_t id) override;
  void unlock(int h, int64_t id) override { locks_.unlock(files_[h]->fileId, id, inTxn_); }
  bool locked(int h, int64_t id) const override { return locks_.locked(files_[h]->fileId, id); }
  bool lockedElsewhere(int h, int64_t id) const override {
    return locks_.lockedElsewhere(files_[h]->fileId, id, inTxn_);
  }
  Status claim(int h) override;
  Status awaitClaims(int h, bool wait) override;
  Status begin(bool exclusive) override;
  Status commit() override;
  Status rollback() override;
  void abandon() override { s_.abandon(); }
  void holdReads(bool hold) override {
    holding_ = hold;
    if (!hold) endSnapshot(true);
  }

 private:
  // Every call starts here: a read that may come from the held snapshot keeps it, any other
  // call ends it first; then a session found gone is made again.
  void enter(bool fromSnapshot) {
    if (!fromSnapshot) endSnapshot(false);
    reconnect();
  }
  // The snapshot's read-only transaction ends, and with it what was read ahead in it: now,
  // or (its commit cannot fail) ahead of the next statement, in its trip.
  void endSnapshot(bool now);
  Status heldSeek(File& f, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row);
  // A new session for one found gone, outside a transaction (inside one, the transaction went
  // with it); the record locks of the old one are taken again. Every call starts here, so the
  // call after the one that found the session gone makes it again.
  void reconnect();
  Status fail(Status st) {
    if (inTxn_ && s_.failedTransaction()) txnLost_ = true;
    return st;
  }
  template <class Work>
  Status write(int h, Work op);
  Status liveStats(File& f);
  // Writes the counts of the files written back, with then after them in the same trip.
  Status saveAllStats(const std::vector<PgStmt>& then);
  bool held(const File& f) const { return inTxn_ && rowsHeld_.count(f.tab); }
  void saw(File& f, const RecRow& row) {
    if (held(f)) f.vers[row.id] = row.ver;
  }
  // Whether the record's version is known to be ver, so that a write of it will succeed.
  static bool current(const File& f, int64_t id, int64_t ver) {
    auto it = f.vers.find(id);
    return it != f.vers.end() && it->second == ver;
  }
  void dropStats() {
    for (auto& f : files_)
      if (f) f->stats.live = false;
  }
  Status endTxn(bool commit);
  static std::string fetchSql(const File& f, int keyno);
  // The answers of others already asked, by key.
  static OthersWithKey known(const std::vector<bool>& found) {
    return [&found](int k, const std::string&, bool& f) {
      f = found[size_t(k)];
      return Status::Ok;
    };
  }
  Status othersWithKey(File& f, int k, const std::string& key, int64_t id, bool& found);
  OthersWithKey others(File& f, int64_t id) {
    return [this, &f, id](int k, const std::string& key, bool& found) {
      return othersWithKey(f, k, key, id, found);
    };
  }
  void dropClosed();
  Status seekRun(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row,
                 bool locking);
  // The statement of a locked read's seek: the record found, and in a sixth column whether its
  // lock was got (null: this session holds it already).
  PgStmt lockedSeek(const File& f, int keyno, Seek how, std::string_view k, int64_t o) const;
  // Sends the reads handed ahead not yet sent, then stmts, in one trip: the results of stmts, and
  // in st Ok or the status of the first failure.
  std::vector<PgResult> sendAhead(std::vector<PgStmt> stmts, Status& st);
  // A read of record id on keyno (none when r has no row), made ahead of its fetch; good while
  // no other statement ran.
  void keepAhead(int h, int64_t id, int keyno, const PgResult& r) {
    ahead_ = {h, id, keyno, s_.sent(), true, r.rows() > 0, RecRow()};
    if (ahead_.there) readPgRow(r, 0, ahead_.row);
  }

  PgSession s_;
  PgLocks locks_;
  // The file and key of the last seek, and a record read with a lock ahead of its fetch.
  std::pair<int, int> lastSeek_{-1, 0};
  struct Ahead {
    int h = -1;
    int64_t id = 0;
    int keyno = 0;
    uint64_t at = 0;  // the session's statements sent when it was read
    bool valid = false, there = false;
    RecRow row;
  };
  Ahead ahead_;
  // Locked reads handed ahead, by file: the seek, and once sent what it found. A write of the
  // file drops its read; so does the transaction's end.
  struct Hint {
    int keyno = 0;
    Seek how = Seek::First;
    std::string k;
    int64_t o = 0;
    bool sent = false, found = false;
    enum { Held, Got, Refused } lock = Refused;
    RecRow row;
  };
  std::map<int, Hint> hints_;
  bool inTxn_ = false;
  bool txnLost_ = false;
  bool holding_ = false;   // reads are held
  bool snap_ = false;      // the held reads' snapshot is open on the server
  uint64_t snapGen_ = 1;   // counts snapshots ended: a run read in an earlier one is not used
  std::vector<std::unique_ptr<File>> files_;
  std::set<int64_t> rowsHeld_;  // files whose catalog rows this transaction holds
};

void PgStore::endSnapshot(bool now) {
  if (snap_) {
    snap_ = false;
    ++snapGen_;
    dropClosed();
    // A read-only transaction's commit cannot fail: it may go in the next statement's trip.
    if (now || s_.defer({{"COMMIT", {}}, [](const PgResult&) { return true; }}) != Status::Ok)
      (void)s_.exec("COMMIT");
  } else if (now && !inTxn_) {
    // One deferred before goes now: nothing of the hold stays open on the server.
    (void)s_.flush();
  }
}

void PgStore::reconnect() {
  if (!s_.isGone() || inTxn_) return;
  // The snapshot went with the session.
  if (snap_) snap_ = false, ++snapGen_;
  Status settings;
  if (!s_.renew(settings)) return;
  lastSeek_ = {-1, 0};
  locks_.forgetAhead();
  if (settings == Status::Ok) locks_.retake();
}

template <class Work>
Status PgStore::write(int h, Work op) {
  if (txnLost_) return Status::IoError;
  File& f = *files_[h];
  hints_.erase(h);
  bool own = !inTxn_;
  if (own) {
    if (Status st = s_.exec("BEGIN"); st != Status::Ok) return st;
    inTxn_ = true;
  }
  Status st = liveStats(f);
  f.wrote = f.wrote || st == Status::Ok;
  if (st == Status::Ok) st = op(f);
  // A duplicate that only the server saw (a key another transaction took after the look for
  // it) has ended the transaction: the caller starts it again, as after a change by another.
  if (!own && st == Status::DuplicateKey && s_.failedTransaction()) st = Status::Conflict;
  if (!own) return fail(st);
  return st == Status::Ok ? endTxn(true) : ((void)endTxn(false), st);
}

// The file's counts for this transaction; reading them locks the catalog row, so that
// nobody else changes them meanwhile.
Status PgStore::liveStats(File& f) {
  if (f.stats.live) return Status::Ok;
  Status st = lockStats(s_, f.tab, size_t(f.nkeys()), f.stats);
  if (st != Status::Ok) return fail(st);
  rowsHeld_.insert(f.tab);
  return Status::Ok;
}

Status PgStore::saveAllStats(const std::vector<PgStmt>& then) {
  // The deferred writes' answers settle the counts of distinct values first.
  if (Status st = s_.flush(); st != Status::Ok) return fail(st);
  std::vector<PgStmt> stmts;
  for (auto& f : files_)
    if (f && f->stats.live && f->wrote) stmts.push_back(saveStatsStmt(f->tab, f->stats));
  stmts.insert(stmts.end(), then.begin(), then.end());
  Status st = Status::Ok;
  if (!stmts.empty()) (void)s_.pipeline(stmts, st);
  return fail(st);
}

Status PgStore::endTxn(bool commit) {
  Status st = Status::Ok;
  const bool gone = s_.isGone();
  if (gone) {
    // The session went with the transaction: nothing of it was committed.
    st = commit ? Status::ServerGone : Status::Ok;
  } else if (txnLost_ && commit) {
    (void)s_.exec("ROLLBACK");
    st = Status::IoError;
  } else if (commit) {
    // The counts, the commit and the release of the locks kept to it go in one trip; a
    // failure among them leaves the transaction failed, to be rolled back, and the locks to
    // be let go on their own.
    std::vector<PgStmt> then{{"COMMIT", {}}};
    std::optional<PgStmt> release = locks_.releaseKeptStmt();
    if (release) then.push_back(*release);
    Status s = saveAllStats(then);
    if (s != Status::Ok && (s_.inTransaction() || s_.isGone())) {
      if (s_.inTransaction()) (void)s_.exec("ROLLBACK");
      Status let;
      if (release) s_.run(release->sql, release->params, let);
      st = s;
    }
  } else {
    st = s_.exec("ROLLBACK");
  }
  inTxn_ = txnLost_ = false;
  rowsHeld_.clear();
  hints_.clear();
  for (auto& f : files_)
    if (f) f->vers.clear(), f->absent.clear(), f->above.clear(), f->wrote = false;
  locks_.endTransaction(gone);
  dropStats();
  dropClosed();
  return st;
}

Status PgStore::create(const std::string& path, const RecDef& def, bool replace) {
  enter(false);
  std::string dir = catalogDirOf(path), name = std::filesystem::path(path).filename().string();
  // As on SQLite, a file goes only into a directory that exists on this host.
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return Status::FileNotFound;
  bool own = !inTxn_;
  if (own && s_.exec("BEGIN") != Status::Ok) return Status::ServerGone;
  int64_t old = 0, tab = 0;
  Status st = findEntry(s_, dir, name, old);
  if (st == Status::Ok && old && !replace) st = Status::FileExists;
  for (const auto& f : files_)
    if (st == Status::Ok && f && f->tab == old) st = Status::FileLocked;
  if (st == Status::Ok && old) st = dropEntry(s_, old);
  if (st == Status::Ok) st = addEntry(s_, dir, name, def, tab);
  if (!own) return fail(st);
  if (st == Status::Ok) return s_.exec("COMMIT");
  (void)s_.exec("ROLLBACK");
  return st;
}

Status PgStore::open(const std::string& path, int& handle) {
  const bool held = holding_ && !inTxn_;
  enter(held);
  std::string dir = catalogDirOf(path), name = std::filesystem::path(path).filename().string();
  for (size_t h = 0; h < files_.size(); ++h) {
    if (files_[h] && files_[h]->dir == dir && upper(files_[h]->name) == upper(name)) {
      ++files_[h]->refs;
      handle = int(h);
      return Status::Ok;
    }
  }
  auto f = std::make_unique<File>();
  f->dir = dir;
  f->name = name;
  // A held open begins the snapshot, in the trip that reads the catalog row.
  if (held && !snap_ && s_.defer({{SnapshotBegin, {}}, [](const PgResult&) { return true; }}) ==
                            Status::Ok)
    snap_ = true;
  Status st = loadEntry(s_, dir, name, f->tab, f->fileId, f->info);
  if (snap_ && (s_.isGone() || s_.failedTransaction() || !s_.inTransaction())) endSnapshot(true);
  if (st != Status::Ok) return fail(st);
  f->entryIn = snap_ ? snapGen_ : 0;
  f->table = recordTableName(f->tab);
  f->runs.assign(size_t(f->nkeys()), {});
  f->refs = 1;
  size_t h = 0;
  while (h < files_.size() && files_[h]) ++h;
  if (h == files_.size()) files_.emplace_back();
  files_[h] = std::move(f);
  handle = int(h);
  return Status::Ok;
}

void PgStore::close(int h) {
  hints_.erase(h);
  if (--files_[h]->refs == 0) dropClosed();
}

// Files no longer open are forgotten, unless the transaction still holds their counts or the
// snapshot open has their catalog row.
void PgStore::dropClosed() {
  for (auto& f : files_)
    if (f && f->refs <= 0 && !f->stats.live && !(snap_ && f->entryIn == snapGen_)) f.reset();
}

Status PgStore::seek(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row) {
  return seekRun(h, keyno, how, k, o, row, false);
}

Status PgStore::seekForLock(int h, int keyno, Seek how, std::string_view k, int64_t o,
                            RecRow& row) {
  return seekRun(h, keyno, how, k, o, row, true);
}

PgStmt PgStore::lockedSeek(const File& f, int keyno, Seek how, std::string_view k,
                           int64_t o) const {
  std::vector<PgValue> params;
  int n = seekParams(keyno, f.dup(keyno), how);
  if (n > 0) params.push_back(pgBytes(k));
  if (n > 1) params.push_back(pgNum(o));
  params.push_back(pgNum(f.fileId));
  params.push_back(pgText(locks_.heldIds(f.fileId)));
  std::string fid = "$" + std::to_string(params.size() - 1),
              ids = "$" + std::to_string(params.size());
  // The record id as the lock's second key: its low 32 bits, signed.
  std::string low = "CAST((s.id + 2147483648) % 4294967296 - 2147483648 AS INT)";
  return {"SELECT s.*, CASE WHEN " + low + " = ANY(CAST(" + ids +
              " AS INT[])) THEN NULL ELSE pg_try_advisory_lock(CAST(" + fid + " AS INT), " + low +
              ") END FROM (" + seekSql(f.table, keyno, f.dup(keyno), how) + ") s",
          std::move(params)};
}

void PgStore::readAhead(int h, int keyno, Seek how, std::string_view k, int64_t o) {
  // Only while no other station can write the file: then the record found ahead, under its
  // lock, is what the read would find when it comes.
  if (!inTxn_ || txnLost_ || s_.isGone() || !held(*files_[h])) return;
  Hint& hint = hints_[h] = Hint();
  hint.keyno = keyno;
  hint.how = how;
  hint.k = k;
  hint.o = o;
}

std::vector<PgResult> PgStore::sendAhead(std::vector<PgStmt> stmts, Status& st) {
  std::vector<int> hs;
  std::vector<PgStmt> all;
  for (auto& [h, hint] : hints_) {
    if (hint.sent) continue;
    hs.push_back(h);
    all.push_back(lockedSeek(*files_[h], hint.keyno, hint.how, hint.k, hint.o));
  }
  all.insert(all.end(), std::make_move_iterator(stmts.begin()),
             std::make_move_iterator(stmts.end()));
  std::vector<PgResult> rs = s_.pipeline(all, st);
  if (st != Status::Ok) {
    for (int h : hs) hints_.erase(h);
    return {};
  }
  for (size_t i = 0; i < hs.size(); ++i) {
    Hint& hint = hints_[hs[i]];
    hint.sent = true;
    hint.found = rs[i].rows() > 0;
    if (!hint.found) continue;
    readPgRow(rs[i], 0, hint.row);
    hint.lock = rs[i].null(0, 5) ? Hint::Held : rs[i].i64(0, 5) ? Hint::Got : Hint::Refused;
    if (hint.lock == Hint::Got) locks_.tookFor(files_[hs[i]]->fileId, hint.row.id);
  }
  rs.erase(rs.begin(), rs.begin() + std::ptrdiff_t(hs.size()));
  return rs;
}

Status PgStore::seekRun(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row,
                        bool locking) {
  const bool fromSnapshot = holding_ && !inTxn_ && !locking;
  enter(fromSnapshot);
  locks_.dropAhead();
  File& f = *files_[h];
  if (fromSnapshot) {
    lastSeek_ = {h, keyno};
    return heldSeek(f, keyno, how, k, o, row);
  }
  if (auto it = hints_.find(h); locking && it != hints_.end()) {
    const Hint& hint = it->second;
    bool same = hint.keyno == keyno && hint.how == how && hint.k == k && hint.o == o;
    if (same && !hint.sent) {
      Status st;
      (void)sendAhead({}, st);
      if (st != Status::Ok) return fail(st);
    }
    // A lock refused ahead is asked again; another read than the one handed ahead asks.
    Hint got = std::move(hints_[h]);
    hints_.erase(h);
    if (same && (!got.found || got.lock != Hint::Refused)) {
      lastSeek_ = {h, keyno};
      if (!got.found) {
        if (how == Seek::Equal && !f.dup(keyno)) f.absent.emplace(keyno, std::string(k));
        return how == Seek::Equal ? Status::KeyNotFound : Status::EndOfFile;
      }
      row = got.row;
      saw(f, row);
      ahead_ = {h, row.id, keyno, s_.sent(), true, true, row};
      return Status::Ok;
    }
  }
  std::vector<PgValue> params;
  int n = seekParams(keyno, f.dup(keyno), how);
  if (n > 0) params.push_back(pgBytes(k));
  if (n > 1) params.push_back(pgNum(o));
  std::string sql = seekSql(f.table, keyno, f.dup(keyno), how);
  Status st;
  PgResult r;
  std::vector<PgResult> rs;
  if (locking) {
    // The statement that finds the record takes its lock, unless this session holds it
    // already; the seek once more, a statement of its own, sees what was committed before the
    // lock, and reads the record again as the locked read must.
    // Reads handed ahead go in the same trip.
    rs = sendAhead({lockedSeek(f, keyno, how, k, o), {sql, params}}, st);
    if (st == Status::Ok) r = std::move(rs[0]);
  } else {
    r = s_.run(sql, params, st);
  }
  lastSeek_ = {h, keyno};
  if (st != Status::Ok) return fail(st);
  if (r.rows() == 0) {
    if (how == Seek::Equal && !f.dup(keyno) && held(f)) f.absent.emplace(keyno, std::string(k));
    return how == Seek::Equal ? Status::KeyNotFound : Status::EndOfFile;
  }
  readPgRow(r, 0, row);
  saw(f, row);
  if (!locking) return Status::Ok;
  bool held = r.null(0, 5), got = !held && r.i64(0, 5) != 0;
  if (!held) locks_.tookAhead(h, row.id, f.fileId, got);
  if ((held || got) && rs[1].rows() == 1 && rs[1].i64(0, 0) == row.id)
    keepAhead(h, row.id, keyno, rs[1]);
  return Status::Ok;
}

// A held read: answered from the key path's run when the run holds the answer, else the run is
// filled in one trip, which begins the snapshot when none is open.
Status PgStore::heldSeek(File& f, int keyno, Seek how, std::string_view k, int64_t o,
                         RecRow& row) {
  KeyRun& run = f.runs[size_t(keyno)];
  if (run.stamp != snapGen_) run.clear();
  const SeekPlan plan = planSeek(how, k, o);
  KeyRun::Answer a = run.answer(plan, row);
  if (a == KeyRun::Answer::Unknown) {
    KeyRun::Fill fill = run.fillFor(plan);
    // A trip costs far more than the records it brings: a fresh read brings a few neighbours.
    fill.limit = std::max(fill.limit, HeldFew);
    std::vector<PgStmt> stmts;
    if (!snap_) stmts.push_back({SnapshotBegin, {}});
    stmts.push_back(fillStmt(f.table, keyno, f.dup(keyno), fill));
    Status st;
    std::vector<PgResult> rs = s_.pipeline(stmts, st);
    snap_ = s_.inTransaction();
    if (st != Status::Ok) {
      run.clear();
      const bool stale = st == Status::FileNotFound && f.entryIn == snapGen_;
      endSnapshot(true);
      // The catalog row read in the snapshot names a table dropped since, by a Create over
      // the file elsewhere: the file is the new one, as an open outside the snapshot finds it,
      // when it is of the same definition (the caller reads by it).
      int64_t tab = 0;
      uint32_t fileId = 0;
      RecFileInfo now;
      if (stale && loadEntry(s_, f.dir, f.name, tab, fileId, now) == Status::Ok &&
          createBuffer(now.def) == createBuffer(f.info.def)) {
        f.tab = tab;
        f.fileId = fileId;
        f.info.ownerSalt = now.ownerSalt;
        f.info.ownerHash = now.ownerHash;
        f.info.ownerLevel = now.ownerLevel;
        f.table = recordTableName(tab);
        f.entryIn = 0;
        return heldSeek(f, keyno, how, k, o, row);
      }
      return st;
    }
    run.stamp = snapGen_;
    takeFill(rs.back(), fill, run);
    a = run.answer(plan, row);
  }
  if (a == KeyRun::Answer::None)
    return how == Seek::Equal ? Status::KeyNotFound : Status::EndOfFile;
  return Status::Ok;
}

std::string PgStore::fetchSql(const File& f, int keyno) {
  return "SELECT id, ver, data, " + keyColumn('k', keyno) + ", " + f.order(keyno) + " FROM " +
         f.table + " WHERE id = $1";
}

Status PgStore::fetch(int h, int64_t id, int keyno, RecRow& row) {
  enter(holding_ && !inTxn_);
  if (ahead_.valid && ahead_.at == s_.sent() && ahead_.h == h && ahead_.id == id &&
      ahead_.keyno == keyno) {
    ahead_.valid = false;
    if (!ahead_.there) {
      files_[h]->vers.erase(id);
      return Status::InvalidPosition;
    }
    row = std::move(ahead_.row);
    saw(*files_[h], row);
    return Status::Ok;
  }
  Status st = Status::Ok;
  PgResult r = s_.run(fetchSql(*files_[h], keyno), {pgNum(id)}, st);
  if (st != Status::Ok) return fail(st);
  if (r.rows() == 0) {
    files_[h]->vers.erase(id);
    return Status::InvalidPosition;
  }
  readPgRow(r, 0, row);
  saw(*files_[h], row);
  return Status::Ok;
}

Status PgStore::othersWithKey(File& f, int k, const std::string& key, int64_t id, bool& found) {
  Status st;
  PgResult r = s_.run(
      "SELECT 1 FROM " + f.table + " WHERE " + keyColumn('k', k) + " = $1 AND id <> $2 LIMIT 1",
      {pgBytes(key), pgNum(id)}, st);
  if (st != Status::Ok) return fail(st);
  found = r.rows() > 0;
  return Status::Ok;
}

Status PgStore::insert(int h, std::string_view data, const RecKeys& keys, int keyno, RecRow& row) {
  enter(false);
  return write(h, [&](File& f) {
    int n = f.nkeys();
    std::string cols = "id, ver, data", vals = "$1, 0, $2";
    std::vector<PgValue> params;
    int64_t id = f.stats.seq + 1;
    params.push_back(pgNum(id));
    params.push_back(pgBytes(data));
    for (int k = 0; k < n; ++k) {
      cols += ", " + keyColumn('k', k);
      vals += ", $" + std::to_string(params.size() + 1);
      params.push_back(pgKey(keys[k]));
      if (f.dup(k)) cols += ", " + keyColumn('o', k), vals += ", $1";
    }
    // Whether other records have the new values of its keys with duplicates (for the counts of
    // distinct values) is asked in the same statement, before the record is in; key k's image
    // is parameter 3 + k.
    std::string with, returning;
    for (int k = 0; k < n; ++k) {
      if (!f.dup(k) || !keys[k]) continue;
      with += std::string(with.empty() ? "" : ", ") + "EXISTS(SELECT 1 FROM " + f.table +
              " WHERE " + keyColumn('k', k) + " = $" + std::to_string(3 + k) +
              " AND id <> $1) AS " + keyColumn('e', k);
      returning += std::string(returning.empty() ? " RETURNING " : ", ") + "(SELECT " +
                   keyColumn('e', k) + " FROM e)";
    }
    // A duplicate on a unique key inserts nothing, and leaves the transaction as it was.
    PgStmt stmt{(with.empty() ? "" : "WITH e AS (SELECT " + with + ") ") + "INSERT INTO " +
                    f.table + "(" + cols + ") VALUES(" + vals + ") ON CONFLICT DO NOTHING" +
                    returning,
                std::move(params)};
    // The counts of distinct values from the answer.
    auto settle = [fp = &f, keys, n](const PgResult& r) {
      if (r.affected() != 1) return false;
      std::vector<bool> taken(size_t(n), false);
      for (int k = 0, col = 0; k < n; ++k)
        if (fp->dup(k) && keys[k]) taken[size_t(k)] = r.i64(0, col++) != 0;
      std::vector<int> added;
      (void)distinctChange(fp->info.def, RecKeys(size_t(n)), keys, known(taken), added);
      for (int k = 0; k < n; ++k) fp->stats.unique[k] += added[k];
      return true;
    };
    // The number is the file's next, never given; a unique key value a seek of this
    // transaction found on no record is free: such an insert cannot be refused.
    bool sure = true;
    for (int k = 0; k < n; ++k)
      if (!f.dup(k) && keys[k] && !f.free(k, *keys[k])) sure = false;
    Status st = Status::Ok;
    if (sure) {
      st = s_.defer({std::move(stmt), settle});
    } else {
      // The highest value of each unique key comes in the same trip, for the inserts after.
      std::vector<PgStmt> stmts{std::move(stmt)};
      std::vector<int> bounds;
      for (int k = 0; k < n && held(f); ++k) {
        if (f.dup(k) || f.above.count(k)) continue;
        std::string kc = keyColumn('k', k);
        bounds.push_back(k);
        stmts.push_back({"SELECT " + kc + " FROM " + f.table + " WHERE " + kc +
                             " IS NOT NULL ORDER BY " + kc + " DESC LIMIT 1",
                         {}});
      }
      std::vector<PgResult> rs = s_.pipeline(stmts, st);
      if (st == Status::Ok)
        for (size_t i = 0; i < bounds.size(); ++i)
          f.above[bounds[i]] = rs[i + 1].rows() ? rs[i + 1].str(0, 0) : "";
      if (st == Status::Ok && !settle(rs[0])) return Status::DuplicateKey;
    }
    if (st != Status::Ok) return fail(st);
    for (int k = 0; k < n; ++k)
      if (!f.dup(k) && keys[k]) f.took(k, *keys[k]);
    if (held(f)) f.vers[id] = 0;
    f.stats.seq = id;
    ++f.stats.records;
    writtenRow(row, id, 0, f.dup(keyno) ? id : 0, keys[keyno], data);
    return Status::Ok;
  });
}

Status PgStore::update(int h, int64_t id, int64_t ver, std::string_view before, int64_t o,
                       std::string_view data, const RecKeys& keys, int keyno, RecRow& row) {
  enter(false);
  return write(h, [&](File& f) {
    int n = f.nkeys();
    RecKeys was = recordKeys(f.info.def, before);
    std::vector<bool> changed(n, false);
    for (int k = 0; k < n; ++k) {
      if (keys[k] == was[k]) continue;
      if (!f.info.def.keys[k].mod) {
        RecRow now;
        Status st = fetch(h, id, keyno, now);
        return st == Status::Ok && now.ver == ver ? Status::KeyNotModifiable : Status::Conflict;
      }
      changed[k] = true;
      // A unique key's new value taken by another record: 5 before the statement, which
      // would abort the transaction.
      bool found = false;
      if (!f.dup(k) && keys[k])
        if (Status st = othersWithKey(f, k, *keys[k], id, found); st != Status::Ok) return st;
      if (found) return Status::DuplicateKey;
    }
    std::vector<int> change;
    if (Status st = distinctChange(f.info.def, was, keys, others(f, id), change); st != Status::Ok)
      return st;
    if (!changed[keyno] && o < 0 && f.dup(keyno)) {
      RecRow now;
      if (Status st = fetch(h, id, keyno, now); st != Status::Ok)
        return st == Status::InvalidPosition ? Status::Conflict : st;
      o = now.o;
    }
    std::string set = "ver = ver + 1, data = $2";
    std::vector<PgValue> params{pgNum(id), pgBytes(data), pgNum(ver)};
    int64_t seq = f.stats.seq;
    for (int k = 0; k < n; ++k) {
      if (!changed[k]) continue;
      set += ", " + keyColumn('k', k) + " = $" + std::to_string(params.size() + 1);
      params.push_back(pgKey(keys[k]));
      if (f.dup(k)) {
        set += ", " + keyColumn('o', k) + " = $" + std::to_string(params.size() + 1);
        params.push_back(pgNum(++seq));
        if (k == keyno) o = seq;
      }
    }
    PgStmt stmt{"UPDATE " + f.table + " SET " + set + " WHERE id = $1 AND ver = $3",
                std::move(params)};
    auto settle = [](const PgResult& r) { return r.affected() == 1; };
    // A record the transaction knows at this version, changing no key, is written for sure.
    bool sure = current(f, id, ver);
    for (int k = 0; k < n; ++k) sure = sure && !changed[k];
    Status st = Status::Ok;
    if (sure) {
      st = s_.defer({std::move(stmt), settle});
    } else {
      PgResult r = s_.run(stmt.sql, stmt.params, st);
      if (st == Status::Ok && !settle(r)) {
        f.vers.erase(id);
        return Status::Conflict;
      }
    }
    if (st != Status::Ok) return fail(st);
    for (int k = 0; k < n; ++k)
      if (changed[k] && !f.dup(k) && keys[k]) f.took(k, *keys[k]);
    if (held(f)) f.vers[id] = ver + 1;
    f.stats.seq = seq;
    for (int k = 0; k < n; ++k) f.stats.unique[k] += change[k];
    writtenRow(row, id, ver + 1, f.dup(keyno) ? o : 0, keys[keyno], data);
    return Status::Ok;
  });
}

Status PgStore::remove(int h, int64_t id, int64_t ver, std::string_view before) {
  enter(false);
  return write(h, [&](File& f) {
    // Whether other records keep the values of its keys with duplicates is asked in the same
    // statement, which still sees the record.
    int n = f.nkeys();
    RecKeys was = recordKeys(f.info.def, before);
    std::string sql = "WITH d AS (DELETE FROM " + f.table +
                      " WHERE id = $1 AND ver = $2 RETURNING 1) SELECT (SELECT count(*) FROM d)";
    std::vector<PgValue> params{pgNum(id), pgNum(ver)};
    for (int k = 0; k < n; ++k) {
      if (!f.dup(k) || !was[k]) continue;
      params.push_back(pgBytes(*was[k]));
      sql += ", EXISTS(SELECT 1 FROM " + f.table + " WHERE " + keyColumn('k', k) + " = $" +
             std::to_string(params.size()) + " AND id <> $1)";
    }
    auto settle = [fp = &f, was, n](const PgResult& r) {
      if (r.i64(0, 0) != 1) return false;
      std::vector<bool> kept(size_t(n), false);
      for (int k = 0, col = 1; k < n; ++k)
        if (fp->dup(k) && was[k]) kept[size_t(k)] = r.i64(0, col++) != 0;
      std::vector<int> change;
      (void)distinctChange(fp->info.def, was, RecKeys(size_t(n)), known(kept), change);
      for (int k = 0; k < n; ++k) fp->stats.unique[k] += change[k];
      return true;
    };
    // A record the transaction knows at this version is deleted for sure.
    Status st = Status::Ok;
    if (current(f, id, ver)) {
      st = s_.defer({{sql, std::move(params)}, settle});
    } else {
      PgResult r = s_.run(sql, params, st);
      if (st == Status::Ok && !settle(r)) {
        f.vers.erase(id);
        return Status::Conflict;
      }
    }
    if (st != Status::Ok) return fail(st);
    f.vers.erase(id);
    --f.stats.records;
    return Status::Ok;
  });
}

Status PgStore::count(int h, uint32_t& records, std::vector<uint32_t>& unique) {
  // The counts are written in the commits that change them: a held snapshot has them as well.
  enter(holding_ && !inTxn_);
  File& f = *files_[h];
  int64_t n = f.stats.records;
  if (f.stats.live)
    if (Status st = s_.flush(); st != Status::Ok) return fail(st);
  std::vector<int64_t> u = f.stats.unique;
  if (!f.stats.live && snap_ && f.countsIn == snapGen_) {
    n = f.heldRecords;
    u = f.heldUnique;
  } else if (!f.stats.live) {
    if (Status st = readCounts(s_, f.tab, size_t(f.nkeys()), n, u); st != Status::Ok)
      return fail(st);
    if (snap_) f.countsIn = snapGen_, f.heldRecords = n, f.heldUnique = u;
  }
  records = uint32_t(n);
  unique.assign(u.begin(), u.end());
  return Status::Ok;
}

Status PgStore::setOwner(int h, const std::string& salt, const std::string& hash, int level) {
  enter(false);
  return write(h, [&](File& f) {
    if (Status st = setOwnerRow(s_, f.tab, salt, hash, level); st != Status::Ok) return fail(st);
    f.info.ownerSalt = salt;
    f.info.ownerHash = hash;
    f.info.ownerLevel = level;
    return Status::Ok;
  });
}

Status PgStore::lock(int h, int64_t id) {
  enter(false);
  if (std::optional<bool> got = locks_.takeAhead(h, id))
    return *got ? Status::Ok : Status::RecordLocked;
  locks_.dropAhead();
  // A locked read reads the record again once it holds the lock: that read goes in the same
  // trip, after the lock (a statement of its own, so it sees what was committed before).
  bool ahead = lastSeek_.first == h;
  PgStmt read{ahead ? fetchSql(*files_[h], lastSeek_.second) : "", {pgNum(id)}};
  PgResult r;
  if (Status st = locks_.lock(files_[h]->fileId, id, ahead ? &read : nullptr, &r); st != Status::Ok)
    return fail(st);
  if (ahead && r.r) keepAhead(h, id, lastSeek_.second, r);
  return Status::Ok;
}

Status PgStore::claim(int h) {
  enter(false);
  return fail(locks_.claim(files_[h]->fileId));
}

Status PgStore::awaitClaims(int h, bool wait) {
  enter(false);
  // A transaction writes a file only holding its catalog row: while this one holds it, no
  // other has the file claimed.
  if (inTxn_ && rowsHeld_.count(files_[h]->tab)) return Status::Ok;
  auto written = [&] { return locks_.claimedElsewhere(files_[h]->fileId, inTxn_); };
  if (!written()) return Status::Ok;
  if (!wait) return Status::FileLocked;
  auto end = std::chrono::steady_clock::now() + BeginPatience;
  bool still;
  while ((still = written()) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return still ? Status::FileLocked : Status::Ok;
}

Status PgStore::begin(bool exclusive) {
  enter(false);
  txnLost_ = false;
  if (!exclusive) {
    if (Status st = s_.exec("BEGIN"); st != Status::Ok) return st;
    inTxn_ = true;
    return Status::Ok;
  }
  // Every open file's catalog row at once, with its counts, in the trip of the BEGIN.
  std::vector<int64_t> tabs;
  std::map<int64_t, size_t> nkeys;
  for (const auto& f : files_)
    if (f && f->refs > 0) tabs.push_back(f->tab), nkeys[f->tab] = size_t(f->nkeys());
  Status st;
  std::vector<PgResult> rs = s_.pipeline({{"BEGIN", {}}, lockEntriesStmt(tabs)}, st);
  inTxn_ = true;
  if (st != Status::Ok) return (void)endTxn(false), st;
  for (auto& [tab, stats] : lockedEntries(rs[1], nkeys)) {
    rowsHeld_.insert(tab);
    for (auto& f : files_)
      if (f && f->tab == tab && !f->stats.live) f->stats = stats;
  }
  return Status::Ok;
}

Status PgStore::commit() {
  if (!inTxn_) return Status::IoError;
  return endTxn(true);
}

Status PgStore::rollback() {
  if (!inTxn_) return Status::Ok;
  return endTxn(false);
}

}  // namespace

Outcome refusedUrl(const std::string& url) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(url.c_str(), &err);
  if (!opts) {
    std::string why = err ? oneLine(err) : "not a connection string";
    PQfreemem(err);
    return {Status::InvalidOperation, "the record server's url is not a connection string: " + why};
  }
  Outcome why;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val)
      why = {Status::InvalidOperation,
             "the record server's url carries a password; put it in the password file "
             "(~/.pgpass) or PGPASSWORD instead"};
  PQconninfoFree(opts);
  return why;
}

std::unique_ptr<RecStore> pgStore(const std::string& url, Outcome& why) {
  why = refusedUrl(url);
  if (!why.ok()) return nullptr;
  PGconn* c = pgConnect(url, why);
  if (!c) return nullptr;
  auto s = std::make_unique<PgStore>(c, url);
  why = s->init();
  return why.ok() ? std::move(s) : nullptr;
}

}  // namespace orv
