#include "recman/pgstore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include "base/sha256.h"
#include "base/text.h"
#include "recman/btrv.h"
#include "recman/pgfiles.h"
#include "recman/reckey.h"
#include "recman/recsql.h"

namespace orv {
namespace {

// A write waits this long for a file another station's transaction holds before 85, as do
// Begin Transaction and locked reads.
constexpr const char* LockTimeout = "SET lock_timeout = '2s'";
// Every read goes by an index: a plan kept from when a table was small would otherwise go on
// scanning it whole as it grows.
constexpr const char* IndexReads = "SET enable_seqscan = off";
constexpr auto BeginPatience = std::chrono::seconds(2);
// The lock that claims a file for a transaction not yet ended (record ids stay below).
constexpr int64_t ClaimMark = 0xffffffff;
// Another session's advisory locks of a file: pg_locks shows the two keys of a lock as
// unsigned object ids, $2 and $3 the range of the second.
const char* const OthersLocksSql =
    "SELECT 1 FROM pg_locks l JOIN pg_database d ON d.oid = l.database"
    " WHERE l.locktype = 'advisory' AND d.datname = current_database() AND l.objsubid = 2"
    " AND l.classid = CAST($1 AS OID) AND l.objid BETWEEN CAST($2 AS OID) AND CAST($3 AS OID)"
    " AND l.pid <> pg_backend_pid() LIMIT 1";
// The advisory lock that serialises making the catalog (a key of its own space).
constexpr const char* CatalogLock = "SELECT pg_advisory_xact_lock(1330796109)";

constexpr const char* CatalogSql =
    "CREATE TABLE IF NOT EXISTS orv_files(tab BIGSERIAL PRIMARY KEY, dir TEXT NOT NULL,"
    " name TEXT NOT NULL, uname TEXT NOT NULL, file_id BIGINT NOT NULL, def BYTEA NOT NULL,"
    " owner_salt TEXT NOT NULL DEFAULT '', owner_hash TEXT NOT NULL DEFAULT '',"
    " owner_level INT NOT NULL DEFAULT 0, seq BIGINT NOT NULL DEFAULT 0,"
    " records BIGINT NOT NULL DEFAULT 0, uniq BYTEA NOT NULL, UNIQUE(dir, uname))";

PgValue text(std::string v) {
  return {std::move(v), false, false};
}
PgValue num(int64_t v) {
  return text(std::to_string(v));
}
PgValue bytes(std::string_view v) {
  return {std::string(v), true, false};
}
PgValue key(const std::optional<std::string>& k) {
  return k ? bytes(*k) : PgValue{"", true, true};
}

// A result, cleared when it goes; columns come in binary.
struct Result {
  PGresult* r = nullptr;
  Result() = default;
  explicit Result(PGresult* p) : r(p) {}
  Result(const Result&) = delete;
  Result(Result&& o) noexcept : r(std::exchange(o.r, nullptr)) {}
  Result& operator=(Result&& o) noexcept {
    std::swap(r, o.r);
    return *this;
  }
  ~Result() { PQclear(r); }
  int rows() const { return PQntuples(r); }
  bool null(int row, int c) const { return PQgetisnull(r, row, c); }
  std::string str(int row, int c) const {
    return std::string(PQgetvalue(r, row, c), size_t(PQgetlength(r, row, c)));
  }
  int64_t i64(int row, int c) const { return resultInt(r, row, c); }
  int64_t affected() const { return std::atoll(PQcmdTuples(r)); }
};

std::string quotedName(const std::string& ident) {
  std::string q = "\"";
  for (char c : ident) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

struct File {
  std::string dir, name;
  int64_t tab = 0;
  std::string table;  // quoted
  int refs = 0;
  uint32_t fileId = 0;
  RecFileInfo info;
  Stats stats;
  int nkeys() const { return int(info.def.keys.size()); }
  bool dup(int k) const { return info.def.keys[k].dup; }
  std::string order(int k) const { return dup(k) ? keyColumn('o', k) : "CAST(0 AS BIGINT)"; }
};

void readRow(const Result& r, RecRow& row) {
  row.id = r.i64(0, 0);
  row.ver = r.i64(0, 1);
  row.data = r.str(0, 2);
  row.k = r.null(0, 3) ? "" : r.str(0, 3);
  row.o = r.i64(0, 4);
}

Status statusOf(PGconn* c, const PGresult* r) {
  if (PQstatus(c) == CONNECTION_BAD) return Status::ServerGone;
  const char* code = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  std::string s = code ? code : "";
  if (s == "23505") return Status::DuplicateKey;
  if (s == "40001" || s == "40P01") return Status::Conflict;
  if (s == "55P03") return Status::FileLocked;
  if (s == "53100") return Status::DiskFull;
  if (s == "42P01") return Status::FileNotFound;
  if (s.rfind("08", 0) == 0 || s == "57P01" || s == "57P02" || s == "57P03" || s.empty())
    return Status::ServerGone;
  return Status::IoError;
}

class PgStore final : public RecStore {
 public:
  PgStore(PGconn* c, std::string url) : conn_(c), url_(std::move(url)) {}
  ~PgStore() override {
    if (conn_) PQfinish(conn_);
  }
  Status init();

  Status create(const std::string& path, const RecDef& def, bool replace) override;
  Status open(const std::string& path, int& handle) override;
  const RecFileInfo& info(int h) const override { return files_[h]->info; }
  void close(int h) override;
  Status seek(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row) override;
  Status seekForLock(int h, int keyno, Seek how, std::string_view k, int64_t o,
                     RecRow& row) override;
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
  // The connection belongs to the parent: closing it here would end the parent's session.
  void abandon() override { conn_ = nullptr; }

 private:
  // Runs sql with params; st gets 0 or the status of its failure.
  Result run(const std::string& sql, const std::vector<PgValue>& params, Status& st) const;
  // The name sql is prepared under, preparing it the first time; null on a failure, in st.
  const std::string* statement(const std::string& sql, size_t nparams, Status& st) const;
  // Statements sent together and run in turn, each seeing what those before it did; their
  // results, and in st the status of the first that failed.
  struct Stmt {
    std::string sql;
    std::vector<PgValue> params;
  };
  std::vector<Result> pipeline(const std::vector<Stmt>& stmts, Status& st) const;
  // A statement without parameters, not kept prepared.
  Status exec(const std::string& sql) const {
    if (gone_ || !conn_ || PQstatus(conn_) == CONNECTION_BAD) return gone(Status::ServerGone);
    Result r(PQexec(conn_, sql.c_str()));
    ExecStatusType es = PQresultStatus(r.r);
    return es == PGRES_COMMAND_OK || es == PGRES_TUPLES_OK ? Status::Ok
                                                           : gone(statusOf(conn_, r.r));
  }
  // Notes a session found gone: every statement gives 91 until a later call makes a new one.
  Status gone(Status st) const {
    if (st == Status::ServerGone) gone_ = true;
    return st;
  }
  // A new session for one found gone, outside a transaction (inside one, the transaction went
  // with it); the record locks of the old one are taken again. Every call starts here, so the
  // call after the one that found the session gone makes it again.
  void reconnect();
  Status fail(Status st) {
    if (inTxn_ && PQtransactionStatus(conn_) == PQTRANS_INERROR) txnLost_ = true;
    return st;
  }
  template <class Work>
  Status write(int h, Work op);
  Status liveStats(File& f);
  Status saveStats();
  void dropStats() {
    for (auto& f : files_)
      if (f) f->stats.live = false;
  }
  Status endTxn(bool commit);
  void releaseKept();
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
  Status load(File& f);
  void dropClosed();
  void unlockKey(std::pair<int64_t, int64_t> k);
  std::pair<int64_t, int64_t> lockKey(int h, int64_t id) const {
    return {int64_t(files_[h]->fileId), int64_t(int32_t(uint32_t(id)))};
  }

  PGconn* conn_;
  std::string url_;
  mutable bool gone_ = false;
  mutable std::map<std::string, std::string> prepared_;  // sql -> statement name
  // The file and key of the last seek, and a record read with a lock ahead of its fetch; any
  // other statement drops that read.
  std::pair<int, int> lastSeek_{-1, 0};
  struct Ahead {
    int h = -1;
    int64_t id = 0;
    int keyno = 0;
    Result r;
  };
  mutable Ahead ahead_;
  // The lock a locked read's seek took or was refused for the record it found, until the lock
  // call on that record; one not asked for goes at the next seek or lock.
  struct AheadLock {
    int h = -1;
    int64_t id = 0;
    bool got = false;
  };
  AheadLock aheadLock_;
  void dropAheadLock();
  Status seekRun(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row,
                 bool locking);
  bool inTxn_ = false;
  bool txnLost_ = false;
  std::vector<std::unique_ptr<File>> files_;
  std::set<std::pair<int64_t, int64_t>> held_;
  std::vector<std::pair<int64_t, int64_t>> claims_;  // of the transaction under way
  // Files this transaction has claimed: whether another session held a record of one then.
  mutable std::map<int64_t, bool> othersOnClaimed_;
  std::set<int64_t> rowsHeld_;                  // files whose catalog rows this transaction holds
  std::set<std::pair<int64_t, int64_t>> kept_;  // locks let go, held to the transaction's end
};

const std::string* PgStore::statement(const std::string& sql, size_t nparams, Status& st) const {
  st = Status::Ok;
  ahead_.r = Result();
  if (gone_ || !conn_ || PQstatus(conn_) == CONNECTION_BAD) {
    st = gone(Status::ServerGone);
    return nullptr;
  }
  auto [it, fresh] = prepared_.try_emplace(sql, "s" + std::to_string(prepared_.size()));
  if (fresh) {
    Result p(PQprepare(conn_, it->second.c_str(), sql.c_str(), int(nparams), nullptr));
    if (PQresultStatus(p.r) != PGRES_COMMAND_OK) {
      st = gone(statusOf(conn_, p.r));
      prepared_.erase(it);
      return nullptr;
    }
  }
  return &it->second;
}

Result PgStore::run(const std::string& sql, const std::vector<PgValue>& params, Status& st) const {
  const std::string* name = statement(sql, params.size(), st);
  if (!name) return Result();
  PgBound b(params);
  Result r(PQexecPrepared(conn_, name->c_str(), int(params.size()), b.values.data(),
                          b.lengths.data(), b.formats.data(), 1));
  ExecStatusType es = PQresultStatus(r.r);
  if (es != PGRES_COMMAND_OK && es != PGRES_TUPLES_OK) st = gone(statusOf(conn_, r.r));
  return r;
}

std::vector<Result> PgStore::pipeline(const std::vector<Stmt>& stmts, Status& st) const {
  std::vector<const std::string*> names;
  for (const Stmt& s : stmts) {
    names.push_back(statement(s.sql, s.params.size(), st));
    if (!names.back()) return {};
  }
  bool sent = PQenterPipelineMode(conn_) == 1;
  for (size_t i = 0; sent && i < stmts.size(); ++i) {
    PgBound b(stmts[i].params);
    sent = PQsendQueryPrepared(conn_, names[i]->c_str(), int(stmts[i].params.size()),
                               b.values.data(), b.lengths.data(), b.formats.data(), 1) == 1;
  }
  sent = sent && PQpipelineSync(conn_) == 1;
  std::vector<Result> out;
  // Each statement's result comes followed by a null, then the end of the pipeline.
  for (size_t i = 0; sent && i < stmts.size(); ++i) {
    out.emplace_back(PQgetResult(conn_));
    if (!out.back().r) break;
    while (PGresult* r = PQgetResult(conn_)) PQclear(r);
  }
  if (out.size() == stmts.size()) PQclear(PQgetResult(conn_));
  PQexitPipelineMode(conn_);
  st = Status::Ok;
  for (const Result& r : out) {
    ExecStatusType es = PQresultStatus(r.r);
    if (es != PGRES_COMMAND_OK && es != PGRES_TUPLES_OK) {
      st = gone(statusOf(conn_, r.r));
      break;
    }
  }
  if (out.size() < stmts.size() && st == Status::Ok) st = gone(statusOf(conn_, nullptr));
  return out;
}

void quiet(PGconn* c) {
  // The server's notices (a catalog that already exists) are not the program's output.
  PQsetNoticeProcessor(
      c, [](void*, const char*) {}, nullptr);
}

void PgStore::reconnect() {
  if (!gone_ || inTxn_) return;
  PGconn* c = PQconnectdb(url_.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    PQfinish(c);
    return;
  }
  quiet(c);
  if (conn_) PQfinish(conn_);
  conn_ = c;
  gone_ = false;
  prepared_.clear();
  lastSeek_ = {-1, 0};
  aheadLock_ = AheadLock();
  if (exec(LockTimeout) != Status::Ok || exec(IndexReads) != Status::Ok) return;
  // A lock another station took meanwhile stays with it: a write of that record gives 84.
  std::set<std::pair<int64_t, int64_t>> had;
  had.swap(held_);
  for (const auto& k : had) {
    Status st;
    Result r = run("SELECT pg_try_advisory_lock(CAST($1 AS INT), CAST($2 AS INT))",
                   {num(k.first), num(k.second)}, st);
    if (st != Status::Ok) return;
    if (r.i64(0, 0)) held_.insert(k);
  }
}

Status PgStore::init() {
  if (Status st = exec(LockTimeout); st != Status::Ok) return st;
  if (Status st = exec(IndexReads); st != Status::Ok) return st;
  if (Status st = exec("BEGIN"); st != Status::Ok) return st;
  Status st = exec(CatalogLock);
  if (st == Status::Ok) st = exec(CatalogSql);
  if (st == Status::Ok) return exec("COMMIT");
  (void)exec("ROLLBACK");
  return st;
}

template <class Work>
Status PgStore::write(int h, Work op) {
  if (txnLost_) return Status::IoError;
  File& f = *files_[h];
  bool own = !inTxn_;
  if (own) {
    if (Status st = exec("BEGIN"); st != Status::Ok) return st;
    inTxn_ = true;
  }
  Status st = liveStats(f);
  if (st == Status::Ok) st = op(f);
  // A duplicate that only the server saw (a key another transaction took after the look for
  // it) has ended the transaction: the caller starts it again, as after a change by another.
  if (!own && st == Status::DuplicateKey && PQtransactionStatus(conn_) == PQTRANS_INERROR)
    st = Status::Conflict;
  if (!own) return fail(st);
  if (st == Status::Ok) st = saveStats();
  st = st == Status::Ok ? endTxn(true) : ((void)endTxn(false), st);
  return st;
}

// The file's counts for this transaction; reading them locks the catalog row, so that
// nobody else changes them meanwhile.
Status PgStore::liveStats(File& f) {
  if (f.stats.live) return Status::Ok;
  Status st;
  Result r =
      run("SELECT seq, records, uniq FROM orv_files WHERE tab = $1 FOR UPDATE", {num(f.tab)}, st);
  if (st != Status::Ok) return fail(st);
  if (r.rows() != 1) return Status::FileNotFound;
  f.stats.seq = r.i64(0, 0);
  f.stats.records = r.i64(0, 1);
  f.stats.unique = uniqueOf(r.str(0, 2), size_t(f.nkeys()));
  f.stats.live = true;
  rowsHeld_.insert(f.tab);
  return Status::Ok;
}

Status PgStore::saveStats() {
  for (auto& f : files_) {
    if (!f || !f->stats.live) continue;
    Status st;
    run("UPDATE orv_files SET seq = $2, records = $3, uniq = $4 WHERE tab = $1",
        {num(f->tab), num(f->stats.seq), num(f->stats.records), bytes(uniqueBlob(f->stats.unique))},
        st);
    if (st != Status::Ok) return fail(st);
  }
  return Status::Ok;
}

Status PgStore::endTxn(bool commit) {
  Status st = Status::Ok;
  if (gone_) {
    // The session went with the transaction: nothing of it was committed.
    st = commit ? Status::ServerGone : Status::Ok;
    kept_.clear();
  } else if (txnLost_ && commit) {
    (void)exec("ROLLBACK");
    st = Status::IoError;
  } else if (commit) {
    if (Status s = saveStats(); s != Status::Ok) {
      (void)exec("ROLLBACK");
      st = s;
    } else {
      st = exec("COMMIT");
    }
  } else {
    st = exec("ROLLBACK");
  }
  inTxn_ = txnLost_ = false;
  rowsHeld_.clear();
  releaseKept();
  dropStats();
  dropClosed();
  for (auto k : claims_) held_.erase(k);  // they went with the transaction
  claims_.clear();
  othersOnClaimed_.clear();
  return st;
}

void PgStore::releaseKept() {
  if (kept_.empty()) return;
  std::string firsts = "{", seconds = "{";
  for (const auto& [a, b] : kept_) {
    firsts += (firsts.size() > 1 ? "," : "") + std::to_string(a);
    seconds += (seconds.size() > 1 ? "," : "") + std::to_string(b);
  }
  kept_.clear();
  Status st;
  run("SELECT pg_advisory_unlock(a, b) FROM unnest(CAST($1 AS INT[]), CAST($2 AS INT[])) AS u(a, "
      "b)",
      {text(firsts + "}"), text(seconds + "}")}, st);
}

std::string dirOf(const std::string& path) {
  std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  return p.parent_path().string();
}

Status PgStore::create(const std::string& path, const RecDef& def, bool replace) {
  reconnect();
  std::string dir = dirOf(path), name = std::filesystem::path(path).filename().string();
  // As on SQLite, a file goes only into a directory that exists on this host.
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return Status::FileNotFound;
  bool own = !inTxn_;
  if (own && exec("BEGIN") != Status::Ok) return Status::ServerGone;
  Status st;
  Result r = run("SELECT tab FROM orv_files WHERE dir = $1 AND uname = $2 FOR UPDATE",
                 {text(dir), text(upper(name))}, st);
  int64_t old = st == Status::Ok && r.rows() ? r.i64(0, 0) : 0;
  if (st == Status::Ok && old && !replace) st = Status::FileExists;
  for (const auto& f : files_)
    if (st == Status::Ok && f && f->tab == old) st = Status::FileLocked;
  if (st == Status::Ok && old) st = exec("DROP TABLE " + quotedName("r" + std::to_string(old)));
  if (st == Status::Ok && old) run("DELETE FROM orv_files WHERE tab = $1", {num(old)}, st);
  uint32_t fileId = 0;
  std::string idBytes = randomBytes(4);
  std::memcpy(&fileId, idBytes.data(), 4);
  fileId %= 0x7fffffff;
  if (st == Status::Ok)
    r = run(
        "INSERT INTO orv_files(dir, name, uname, file_id, def, uniq) VALUES($1, $2, $3, $4, $5, "
        "$6) RETURNING tab",
        {text(dir), text(name), text(upper(name)), num(fileId), bytes(createBuffer(def)),
         bytes(uniqueBlob(std::vector<int64_t>(def.keys.size(), 0)))},
        st);
  if (st == Status::Ok)
    for (const std::string& sql : recordTableSql(r.i64(0, 0), def))
      if (st == Status::Ok) st = exec(sql);
  if (!own) return fail(st);
  if (st == Status::Ok) return exec("COMMIT");
  (void)exec("ROLLBACK");
  return st;
}

Status PgStore::open(const std::string& path, int& handle) {
  reconnect();
  std::string dir = dirOf(path), name = std::filesystem::path(path).filename().string();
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
  if (Status st = load(*f); st != Status::Ok) return st;
  f->refs = 1;
  size_t h = 0;
  while (h < files_.size() && files_[h]) ++h;
  if (h == files_.size()) files_.emplace_back();
  files_[h] = std::move(f);
  handle = int(h);
  return Status::Ok;
}

Status PgStore::load(File& f) {
  Status st;
  Result r =
      run("SELECT tab, file_id, def, owner_salt, owner_hash, owner_level FROM orv_files"
          " WHERE dir = $1 AND uname = $2",
          {text(f.dir), text(upper(f.name))}, st);
  if (st != Status::Ok) return fail(st);
  if (r.rows() != 1) return Status::FileNotFound;
  f.tab = r.i64(0, 0);
  f.fileId = uint32_t(r.i64(0, 1));
  f.info.ownerSalt = r.str(0, 3);
  f.info.ownerHash = r.str(0, 4);
  f.info.ownerLevel = int(r.i64(0, 5));
  if (parseCreateBuffer(r.str(0, 2), f.info.def) != Status::Ok) return Status::NotRecordFile;
  f.table = quotedName("r" + std::to_string(f.tab));
  return Status::Ok;
}

void PgStore::close(int h) {
  if (--files_[h]->refs == 0) dropClosed();
}

// Files no longer open are forgotten, unless the transaction still holds their counts.
void PgStore::dropClosed() {
  for (auto& f : files_)
    if (f && f->refs <= 0 && !f->stats.live) f.reset();
}

Status PgStore::seek(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row) {
  return seekRun(h, keyno, how, k, o, row, false);
}

Status PgStore::seekForLock(int h, int keyno, Seek how, std::string_view k, int64_t o,
                            RecRow& row) {
  return seekRun(h, keyno, how, k, o, row, true);
}

Status PgStore::seekRun(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row,
                        bool locking) {
  reconnect();
  dropAheadLock();
  File& f = *files_[h];
  std::vector<PgValue> params;
  int n = seekParams(keyno, f.dup(keyno), how);
  if (n > 0) params.push_back(bytes(k));
  if (n > 1) params.push_back(num(o));
  std::string sql = seekSql(f.table, keyno, f.dup(keyno), how);
  Status st;
  Result r;
  std::vector<Result> rs;
  if (locking) {
    // The statement that finds the record takes its lock, unless this session holds it
    // already; the seek once more, a statement of its own, sees what was committed before the
    // lock, and reads the record again as the locked read must.
    std::string mine = "{";
    for (const auto* set : {&held_, &kept_})
      for (const auto& [file, id] : *set)
        if (file == int64_t(f.fileId)) mine += (mine.size() > 1 ? "," : "") + std::to_string(id);
    std::vector<PgValue> lp = params;
    lp.push_back(num(f.fileId));
    lp.push_back(text(mine + "}"));
    std::string fid = "$" + std::to_string(lp.size() - 1), ids = "$" + std::to_string(lp.size());
    // The record id as the lock's second key: its low 32 bits, signed (as lockKey makes it).
    std::string low = "CAST((s.id + 2147483648) % 4294967296 - 2147483648 AS INT)";
    rs = pipeline({{"SELECT s.*, CASE WHEN " + low + " = ANY(CAST(" + ids +
                        " AS INT[])) THEN NULL ELSE pg_try_advisory_lock(CAST(" + fid +
                        " AS INT), " + low + ") END FROM (" + sql + ") s",
                    lp},
                   {sql, params}},
                  st);
    if (st == Status::Ok) r = std::move(rs[0]);
  } else {
    r = run(sql, params, st);
  }
  lastSeek_ = {h, keyno};
  if (st != Status::Ok) return fail(st);
  if (r.rows() == 0) return how == Seek::Equal ? Status::KeyNotFound : Status::EndOfFile;
  readRow(r, row);
  if (!locking) return Status::Ok;
  bool held = r.null(0, 5);
  if (!held) aheadLock_ = {h, row.id, r.i64(0, 5) != 0};
  if ((held || aheadLock_.got) && rs[1].rows() == 1 && rs[1].i64(0, 0) == row.id)
    ahead_ = {h, row.id, keyno, std::move(rs[1])};
  return Status::Ok;
}

void PgStore::dropAheadLock() {
  AheadLock a = std::exchange(aheadLock_, AheadLock());
  if (!a.got) return;
  auto k = lockKey(a.h, a.id);
  Status st;
  run("SELECT pg_advisory_unlock(CAST($1 AS INT), CAST($2 AS INT))", {num(k.first), num(k.second)},
      st);
}

std::string PgStore::fetchSql(const File& f, int keyno) {
  return "SELECT id, ver, data, " + keyColumn('k', keyno) + ", " + f.order(keyno) + " FROM " +
         f.table + " WHERE id = $1";
}

Status PgStore::fetch(int h, int64_t id, int keyno, RecRow& row) {
  reconnect();
  Result r;
  Status st = Status::Ok;
  if (ahead_.r.r && ahead_.h == h && ahead_.id == id && ahead_.keyno == keyno)
    r = std::move(ahead_.r);
  else
    r = run(fetchSql(*files_[h], keyno), {num(id)}, st);
  if (st != Status::Ok) return fail(st);
  if (r.rows() == 0) return Status::InvalidPosition;
  readRow(r, row);
  return Status::Ok;
}

Status PgStore::othersWithKey(File& f, int k, const std::string& key, int64_t id, bool& found) {
  Status st;
  Result r =
      run("SELECT 1 FROM " + f.table + " WHERE " + keyColumn('k', k) + " = $1 AND id <> $2 LIMIT 1",
          {bytes(key), num(id)}, st);
  if (st != Status::Ok) return fail(st);
  found = r.rows() > 0;
  return Status::Ok;
}

Status PgStore::insert(int h, std::string_view data, const RecKeys& keys, int keyno, RecRow& row) {
  reconnect();
  return write(h, [&](File& f) {
    int n = f.nkeys();
    std::string cols = "id, ver, data", vals = "$1, 0, $2";
    std::vector<PgValue> params;
    int64_t id = f.stats.seq + 1;
    params.push_back(num(id));
    params.push_back(bytes(data));
    for (int k = 0; k < n; ++k) {
      cols += ", " + keyColumn('k', k);
      vals += ", $" + std::to_string(params.size() + 1);
      params.push_back(key(keys[k]));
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
    Status st;
    Result r =
        run((with.empty() ? "" : "WITH e AS (SELECT " + with + ") ") + "INSERT INTO " + f.table +
                "(" + cols + ") VALUES(" + vals + ") ON CONFLICT DO NOTHING" + returning,
            params, st);
    if (st != Status::Ok) return fail(st);
    if (r.affected() != 1) return Status::DuplicateKey;
    std::vector<bool> taken(size_t(n), false);
    for (int k = 0, col = 0; k < n; ++k)
      if (f.dup(k) && keys[k]) taken[size_t(k)] = r.i64(0, col++) != 0;
    std::vector<int> added;
    (void)distinctChange(f.info.def, RecKeys(size_t(n)), keys, known(taken), added);
    f.stats.seq = id;
    ++f.stats.records;
    for (int k = 0; k < n; ++k) f.stats.unique[k] += added[k];
    writtenRow(row, id, 0, f.dup(keyno) ? id : 0, keys[keyno], data);
    return Status::Ok;
  });
}

Status PgStore::update(int h, int64_t id, int64_t ver, std::string_view before, int64_t o,
                       std::string_view data, const RecKeys& keys, int keyno, RecRow& row) {
  reconnect();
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
    std::vector<PgValue> params{num(id), bytes(data), num(ver)};
    int64_t seq = f.stats.seq;
    for (int k = 0; k < n; ++k) {
      if (!changed[k]) continue;
      set += ", " + keyColumn('k', k) + " = $" + std::to_string(params.size() + 1);
      params.push_back(key(keys[k]));
      if (f.dup(k)) {
        set += ", " + keyColumn('o', k) + " = $" + std::to_string(params.size() + 1);
        params.push_back(num(++seq));
        if (k == keyno) o = seq;
      }
    }
    Status st;
    Result r = run("UPDATE " + f.table + " SET " + set + " WHERE id = $1 AND ver = $3", params, st);
    if (st != Status::Ok) return fail(st);
    if (r.affected() != 1) return Status::Conflict;
    f.stats.seq = seq;
    for (int k = 0; k < n; ++k) f.stats.unique[k] += change[k];
    writtenRow(row, id, ver + 1, f.dup(keyno) ? o : 0, keys[keyno], data);
    return Status::Ok;
  });
}

Status PgStore::remove(int h, int64_t id, int64_t ver, std::string_view before) {
  reconnect();
  return write(h, [&](File& f) {
    // Whether other records keep the values of its keys with duplicates is asked in the same
    // statement, which still sees the record.
    int n = f.nkeys();
    RecKeys was = recordKeys(f.info.def, before);
    std::string sql = "WITH d AS (DELETE FROM " + f.table +
                      " WHERE id = $1 AND ver = $2 RETURNING 1) SELECT (SELECT count(*) FROM d)";
    std::vector<PgValue> params{num(id), num(ver)};
    for (int k = 0; k < n; ++k) {
      if (!f.dup(k) || !was[k]) continue;
      params.push_back(bytes(*was[k]));
      sql += ", EXISTS(SELECT 1 FROM " + f.table + " WHERE " + keyColumn('k', k) + " = $" +
             std::to_string(params.size()) + " AND id <> $1)";
    }
    Status st;
    Result r = run(sql, params, st);
    if (st != Status::Ok) return fail(st);
    if (r.i64(0, 0) != 1) return Status::Conflict;
    std::vector<bool> kept(size_t(n), false);
    for (int k = 0, col = 1; k < n; ++k)
      if (f.dup(k) && was[k]) kept[size_t(k)] = r.i64(0, col++) != 0;
    std::vector<int> change;
    (void)distinctChange(f.info.def, was, RecKeys(size_t(n)), known(kept), change);
    --f.stats.records;
    for (int k = 0; k < n; ++k) f.stats.unique[k] += change[k];
    return Status::Ok;
  });
}

Status PgStore::count(int h, uint32_t& records, std::vector<uint32_t>& unique) {
  reconnect();
  File& f = *files_[h];
  int64_t n = f.stats.records;
  std::vector<int64_t> u = f.stats.unique;
  if (!f.stats.live) {
    Status st;
    Result r = run("SELECT records, uniq FROM orv_files WHERE tab = $1", {num(f.tab)}, st);
    if (st != Status::Ok) return fail(st);
    if (r.rows() != 1) return Status::FileNotFound;
    n = r.i64(0, 0);
    u = uniqueOf(r.str(0, 1), size_t(f.nkeys()));
  }
  records = uint32_t(n);
  unique.assign(u.begin(), u.end());
  return Status::Ok;
}

Status PgStore::setOwner(int h, const std::string& salt, const std::string& hash, int level) {
  reconnect();
  return write(h, [&](File& f) {
    Status st;
    run("UPDATE orv_files SET owner_salt = $1, owner_hash = $2, owner_level = $3 WHERE tab = $4",
        {text(salt), text(hash), num(level), num(f.tab)}, st);
    if (st != Status::Ok) return fail(st);
    f.info.ownerSalt = salt;
    f.info.ownerHash = hash;
    f.info.ownerLevel = level;
    return Status::Ok;
  });
}

Status PgStore::lock(int h, int64_t id) {
  reconnect();
  auto k = lockKey(h, id);
  if (aheadLock_.h == h && aheadLock_.id == id) {
    bool got = std::exchange(aheadLock_, AheadLock()).got;
    if (!got) return Status::RecordLocked;
    held_.insert(k);
    return Status::Ok;
  }
  dropAheadLock();
  if (kept_.erase(k)) held_.insert(k);
  if (held_.count(k)) return Status::Ok;
  // A locked read reads the record again once it holds the lock: that read goes in the same
  // trip, after the lock (a statement of its own, so it sees what was committed before).
  std::vector<Stmt> stmts{{"SELECT pg_try_advisory_lock(CAST($1 AS INT), CAST($2 AS INT))",
                           {num(k.first), num(k.second)}}};
  bool ahead = lastSeek_.first == h;
  if (ahead) stmts.push_back({fetchSql(*files_[h], lastSeek_.second), {num(id)}});
  Status st;
  std::vector<Result> r = pipeline(stmts, st);
  if (st != Status::Ok) return fail(st);
  if (r[0].i64(0, 0) == 0) return Status::RecordLocked;
  held_.insert(k);
  if (ahead) ahead_ = {h, id, lastSeek_.second, std::move(r[1])};
  return Status::Ok;
}

void PgStore::unlock(int h, int64_t id) {
  auto k = lockKey(h, id);
  // Inside a transaction, a record of a file it has claimed is let go at its end: until then
  // the claim keeps every other station's locked read and write of the file waiting, so none
  // can tell the difference.
  if (inTxn_ && id != ClaimMark && held_.count(lockKey(h, ClaimMark)) && held_.erase(k)) {
    kept_.insert(k);
    return;
  }
  unlockKey(k);
}

void PgStore::unlockKey(std::pair<int64_t, int64_t> k) {
  if (!held_.erase(k)) return;
  Status st;
  run("SELECT pg_advisory_unlock(CAST($1 AS INT), CAST($2 AS INT))", {num(k.first), num(k.second)},
      st);
}

bool PgStore::locked(int h, int64_t id) const {
  return held_.count(lockKey(h, id)) > 0;
}

bool PgStore::lockedElsewhere(int h, int64_t id) const {
  auto k = lockKey(h, id);
  if (held_.count(k) || kept_.count(k)) return false;  // the lock is exclusive: it is ours
  // Whether another session holds a record from..to of the file; nullopt when it is not known.
  auto othersHold = [&](int64_t from, int64_t to) -> std::optional<bool> {
    Status st;
    Result r = run(OthersLocksSql, {num(int64_t(uint32_t(k.first))), num(from), num(to)}, st);
    if (st != Status::Ok) return std::nullopt;
    return r.rows() > 0;
  };
  // Once this transaction has claimed the file, a locked read elsewhere waits for the claim
  // before it keeps its lock: when no record of the file was held elsewhere then, none is
  // until the transaction ends, and its writes of the file need not look again.
  if (inTxn_ && id != ClaimMark && held_.count(lockKey(h, ClaimMark))) {
    auto it = othersOnClaimed_.find(k.first);
    if (it == othersOnClaimed_.end()) {
      std::optional<bool> any = othersHold(0, int64_t(ClaimMark) - 1);
      if (!any) return false;  // the write that follows meets the failure itself
      it = othersOnClaimed_.emplace(k.first, *any).first;
    }
    if (!it->second) return false;
  }
  int64_t objid = int64_t(uint32_t(k.second));
  return othersHold(objid, objid).value_or(false);
}

// A claim is a lock of the transaction on the record number no record has: the server lets
// it go with the transaction's end. Waiting stations queue on the rows they want, so there is
// no waiting to show.
Status PgStore::claim(int h) {
  reconnect();
  auto k = lockKey(h, ClaimMark);
  if (std::find(claims_.begin(), claims_.end(), k) != claims_.end()) return Status::Ok;
  dropAheadLock();
  Status st;
  Result r = run("SELECT pg_try_advisory_xact_lock(CAST($1 AS INT), CAST($2 AS INT))",
                 {num(k.first), num(k.second)}, st);
  if (st != Status::Ok) return fail(st);
  if (r.i64(0, 0) == 0) return Status::FileLocked;
  held_.insert(k);
  claims_.push_back(k);
  return Status::Ok;
}

Status PgStore::awaitClaims(int h, bool wait) {
  reconnect();
  // A transaction writes a file only holding its catalog row: while this one holds it, no
  // other has the file claimed.
  if (inTxn_ && rowsHeld_.count(files_[h]->tab)) return Status::Ok;
  auto written = [&] { return lockedElsewhere(h, ClaimMark); };
  if (!written()) return Status::Ok;
  if (!wait) return Status::FileLocked;
  auto end = std::chrono::steady_clock::now() + BeginPatience;
  bool still;
  while ((still = written()) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return still ? Status::FileLocked : Status::Ok;
}

Status PgStore::begin(bool exclusive) {
  reconnect();
  if (Status st = exec("BEGIN"); st != Status::Ok) return st;
  inTxn_ = true;
  txnLost_ = false;
  if (!exclusive) return Status::Ok;
  // Every open file's catalog row at once, waiting in the queue for them a while.
  std::string tabs = "{";
  for (const auto& f : files_)
    if (f && f->refs > 0) tabs += (tabs.size() > 1 ? "," : "") + std::to_string(f->tab);
  tabs += "}";
  Status st;
  Result r =
      run("SELECT tab FROM orv_files WHERE tab = ANY(CAST($1 AS BIGINT[])) ORDER BY tab FOR UPDATE",
          {text(tabs)}, st);
  if (st != Status::Ok) return (void)endTxn(false), st;
  for (int i = 0; i < r.rows(); ++i) rowsHeld_.insert(r.i64(i, 0));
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

std::vector<std::string> recordTableSql(int64_t tab, const RecDef& def) {
  std::string t = "r" + std::to_string(tab);
  std::string sql =
      "CREATE TABLE " + quotedName(t) + "(id BIGINT PRIMARY KEY, ver BIGINT NOT NULL, data BYTEA";
  for (size_t k = 0; k < def.keys.size(); ++k) {
    sql += ", " + keyColumn('k', int(k)) + " BYTEA";
    if (def.keys[k].dup) sql += ", " + keyColumn('o', int(k)) + " BIGINT";
  }
  std::vector<std::string> out{sql + ")"};
  // NULL (a null key) is never equal to another, so a unique index holds any number.
  for (size_t k = 0; k < def.keys.size(); ++k) {
    std::string kc = keyColumn('k', int(k));
    std::string ix = quotedName(t + keyColumn('x', int(k)));
    out.push_back(def.keys[k].dup
                      ? "CREATE INDEX " + ix + " ON " + quotedName(t) + "(" + kc + ", " +
                            keyColumn('o', int(k)) + ")"
                      : "CREATE UNIQUE INDEX " + ix + " ON " + quotedName(t) + "(" + kc + ")");
  }
  return out;
}

std::string refusedUrl(const std::string& url) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(url.c_str(), &err);
  if (!opts) {
    std::string why = err ? err : "not a connection string";
    PQfreemem(err);
    return "the record server's url is not a connection string: " + why;
  }
  std::string why;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val)
      why =
          "the record server's url carries a password; put it in the password file (~/.pgpass) "
          "or PGPASSWORD instead";
  PQconninfoFree(opts);
  return why;
}

std::unique_ptr<RecStore> pgStore(const std::string& url, std::string& error) {
  error = refusedUrl(url);
  if (!error.empty()) return nullptr;
  PGconn* c = PQconnectdb(url.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    error = PQerrorMessage(c);
    PQfinish(c);
    return nullptr;
  }
  quiet(c);
  auto s = std::make_unique<PgStore>(c, url);
  if (Status st = s->init(); st != Status::Ok) {
    error = "the record server's catalog cannot be made (status " +
            std::to_string(statusNumber(st)) + ")";
    return nullptr;
  }
  return s;
}

}  // namespace orv
