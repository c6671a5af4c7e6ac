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

#include "recman/btrv.h"
#include "recman/pgfiles.h"
#include "recman/reckey.h"
#include "recman/recsql.h"
#include "recman/sha256.h"
#include "runtime/text.h"

namespace orv {
namespace {

// A write waits this long for a file another station's transaction holds before 85, as do
// Begin Transaction and locked reads.
constexpr const char* LockTimeout = "SET lock_timeout = '2s'";
constexpr auto BeginPatience = std::chrono::seconds(2);
// The lock that claims a file for a transaction not yet ended (record ids stay below).
constexpr int64_t ClaimMark = 0xffffffff;
// The advisory lock that serialises making the catalog (a key of its own space).
constexpr const char* CatalogLock = "SELECT pg_advisory_xact_lock(1330796109)";

constexpr const char* CatalogSql =
    "CREATE TABLE IF NOT EXISTS orv_files(tab BIGSERIAL PRIMARY KEY, dir TEXT NOT NULL,"
    " name TEXT NOT NULL, uname TEXT NOT NULL, file_id BIGINT NOT NULL, def BYTEA NOT NULL,"
    " owner_salt TEXT NOT NULL DEFAULT '', owner_hash TEXT NOT NULL DEFAULT '',"
    " owner_level INT NOT NULL DEFAULT 0, seq BIGINT NOT NULL DEFAULT 0,"
    " records BIGINT NOT NULL DEFAULT 0, uniq BYTEA NOT NULL, UNIQUE(dir, uname))";

// One value bound to a statement: text, or bytes (bytea) sent as they are.
struct Param {
  std::string value;
  bool binary = false;
  bool null = false;
};

Param text(std::string v) {
  return {std::move(v), false, false};
}
Param num(int64_t v) {
  return text(std::to_string(v));
}
Param bytes(std::string_view v) {
  return {std::string(v), true, false};
}
Param key(const std::optional<std::string>& k) {
  return k ? bytes(*k) : Param{"", true, true};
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
  explicit PgStore(PGconn* c) : conn_(c) {}
  ~PgStore() override {
    if (conn_) PQfinish(conn_);
  }
  Status init();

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
  // The connection belongs to the parent: closing it here would end the parent's session.
  void abandon() override { conn_ = nullptr; }

 private:
  // Runs sql with params; st gets 0 or the status of its failure.
  Result run(const std::string& sql, const std::vector<Param>& params, Status& st) const;
  // A statement without parameters, not kept prepared.
  Status exec(const std::string& sql) const {
    if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) return Status::ServerGone;
    Result r(PQexec(conn_, sql.c_str()));
    ExecStatusType es = PQresultStatus(r.r);
    return es == PGRES_COMMAND_OK || es == PGRES_TUPLES_OK ? Status::Ok : statusOf(conn_, r.r);
  }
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
  mutable std::map<std::string, std::string> prepared_;  // sql -> statement name
  bool inTxn_ = false;
  bool txnLost_ = false;
  std::vector<std::unique_ptr<File>> files_;
  std::set<std::pair<int64_t, int64_t>> held_;
  std::vector<std::pair<int64_t, int64_t>> claims_;  // of the transaction under way
};

Result PgStore::run(const std::string& sql, const std::vector<Param>& params, Status& st) const {
  st = Status::Ok;
  if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) {
    st = Status::ServerGone;
    return Result();
  }
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  for (const Param& p : params) {
    values.push_back(p.null ? nullptr : p.value.data());
    lengths.push_back(int(p.value.size()));
    formats.push_back(p.binary ? 1 : 0);
  }
  auto [it, fresh] = prepared_.try_emplace(sql, "s" + std::to_string(prepared_.size()));
  if (fresh) {
    Result p(PQprepare(conn_, it->second.c_str(), sql.c_str(), int(params.size()), nullptr));
    if (PQresultStatus(p.r) != PGRES_COMMAND_OK) {
      st = statusOf(conn_, p.r);
      prepared_.erase(it);
      return Result();
    }
  }
  Result r(PQexecPrepared(conn_, it->second.c_str(), int(params.size()), values.data(),
                          lengths.data(), formats.data(), 1));
  ExecStatusType es = PQresultStatus(r.r);
  if (es != PGRES_COMMAND_OK && es != PGRES_TUPLES_OK) st = statusOf(conn_, r.r);
  return r;
}

Status PgStore::init() {
  if (Status st = exec(LockTimeout); st != Status::Ok) return st;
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
  if (txnLost_ && commit) {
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
  dropStats();
  dropClosed();
  for (auto k : claims_) unlockKey(k);
  claims_.clear();
  return st;
}

std::string dirOf(const std::string& path) {
  std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  return p.parent_path().string();
}

Status PgStore::create(const std::string& path, const RecDef& def, bool replace) {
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
  File& f = *files_[h];
  std::vector<Param> params;
  int n = seekParams(keyno, f.dup(keyno), how);
  if (n > 0) params.push_back(bytes(k));
  if (n > 1) params.push_back(num(o));
  Status st;
  Result r = run(seekSql(f.table, keyno, f.dup(keyno), how), params, st);
  if (st != Status::Ok) return fail(st);
  if (r.rows() == 0) return how == Seek::Equal ? Status::KeyNotFound : Status::EndOfFile;
  readRow(r, row);
  return Status::Ok;
}

Status PgStore::fetch(int h, int64_t id, int keyno, RecRow& row) {
  File& f = *files_[h];
  Status st;
  Result r = run("SELECT id, ver, data, " + keyColumn('k', keyno) + ", " + f.order(keyno) +
                     " FROM " + f.table + " WHERE id = $1",
                 {num(id)}, st);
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
  return write(h, [&](File& f) {
    int n = f.nkeys();
    std::string cols = "id, ver, data", vals = "$1, 0, $2";
    std::vector<Param> params;
    int64_t id = f.stats.seq + 1;
    params.push_back(num(id));
    params.push_back(bytes(data));
    for (int k = 0; k < n; ++k) {
      cols += ", " + keyColumn('k', k);
      vals += ", $" + std::to_string(params.size() + 1);
      params.push_back(key(keys[k]));
      if (f.dup(k)) cols += ", " + keyColumn('o', k), vals += ", $1";
    }
    std::vector<int> added;
    if (Status st = distinctChange(f.info.def, RecKeys(size_t(n)), keys, others(f, id), added);
        st != Status::Ok)
      return st;
    // A duplicate on a unique key inserts nothing, and leaves the transaction as it was.
    Status st;
    Result r =
        run("INSERT INTO " + f.table + "(" + cols + ") VALUES(" + vals + ") ON CONFLICT DO NOTHING",
            params, st);
    if (st != Status::Ok) return fail(st);
    if (r.affected() != 1) return Status::DuplicateKey;
    f.stats.seq = id;
    ++f.stats.records;
    for (int k = 0; k < n; ++k) f.stats.unique[k] += added[k];
    writtenRow(row, id, 0, f.dup(keyno) ? id : 0, keys[keyno], data);
    return Status::Ok;
  });
}

Status PgStore::update(int h, int64_t id, int64_t ver, std::string_view before, int64_t o,
                       std::string_view data, const RecKeys& keys, int keyno, RecRow& row) {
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
    std::vector<Param> params{num(id), bytes(data), num(ver)};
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
  return write(h, [&](File& f) {
    std::vector<int> change;
    if (Status st = distinctChange(f.info.def, recordKeys(f.info.def, before),
                                   RecKeys(size_t(f.nkeys())), others(f, id), change);
        st != Status::Ok)
      return st;
    Status st;
    Result r =
        run("DELETE FROM " + f.table + " WHERE id = $1 AND ver = $2", {num(id), num(ver)}, st);
    if (st != Status::Ok) return fail(st);
    if (r.affected() != 1) return Status::Conflict;
    --f.stats.records;
    for (int k = 0; k < f.nkeys(); ++k) f.stats.unique[k] += change[k];
    return Status::Ok;
  });
}

Status PgStore::count(int h, uint32_t& records, std::vector<uint32_t>& unique) {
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
  auto k = lockKey(h, id);
  if (held_.count(k)) return Status::Ok;
  Status st;
  Result r = run("SELECT pg_try_advisory_lock(CAST($1 AS INT), CAST($2 AS INT))",
                 {num(k.first), num(k.second)}, st);
  if (st != Status::Ok) return fail(st);
  if (r.i64(0, 0) == 0) return Status::RecordLocked;
  held_.insert(k);
  return Status::Ok;
}

void PgStore::unlock(int h, int64_t id) {
  unlockKey(lockKey(h, id));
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
  Status st;
  // pg_locks shows the two keys of a lock as unsigned object ids.
  Result r =
      run("SELECT 1 FROM pg_locks l JOIN pg_database d ON d.oid = l.database"
          " WHERE l.locktype = 'advisory' AND d.datname = current_database() AND l.objsubid = 2"
          " AND l.classid = CAST($1 AS OID) AND l.objid = CAST($2 AS OID)"
          " AND l.pid <> pg_backend_pid() LIMIT 1",
          {num(int64_t(uint32_t(k.first))), num(int64_t(uint32_t(k.second)))}, st);
  return st == Status::Ok && r.rows() > 0;
}

// A claim is a session lock on the record number no record has; waiting stations queue on
// the rows they want, so there is no waiting to show.
Status PgStore::claim(int h) {
  auto k = lockKey(h, ClaimMark);
  if (std::find(claims_.begin(), claims_.end(), k) != claims_.end()) return Status::Ok;
  if (lock(h, ClaimMark) != Status::Ok) return Status::FileLocked;
  claims_.push_back(k);
  return Status::Ok;
}

Status PgStore::awaitClaims(int h, bool wait) {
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
  run("SELECT tab FROM orv_files WHERE tab = ANY(CAST($1 AS BIGINT[])) ORDER BY tab FOR UPDATE",
      {text(tabs)}, st);
  if (st != Status::Ok) (void)endTxn(false);
  return st;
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
  // The server's notices (a catalog that already exists) are not the program's output.
  PQsetNoticeProcessor(
      c, [](void*, const char*) {}, nullptr);
  auto s = std::make_unique<PgStore>(c);
  if (Status st = s->init(); st != Status::Ok) {
    error = "the record server's catalog cannot be made (status " +
            std::to_string(statusNumber(st)) + ")";
    return nullptr;
  }
  return s;
}

}  // namespace orv
