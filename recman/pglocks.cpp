#include "recman/pglocks.h"

#include <algorithm>

namespace orv {
namespace {

// Another session's advisory locks of a file: pg_locks shows the two keys of a lock as
// unsigned object ids, $2 and $3 the range of the second.
const char* const OthersLocksSql =
    "SELECT 1 FROM pg_locks l JOIN pg_database d ON d.oid = l.database"
    " WHERE l.locktype = 'advisory' AND d.datname = current_database() AND l.objsubid = 2"
    " AND l.classid = CAST($1 AS OID) AND l.objid BETWEEN CAST($2 AS OID) AND CAST($3 AS OID)"
    " AND l.pid <> pg_backend_pid() LIMIT 1";
constexpr const char* TryLockSql = "SELECT pg_try_advisory_lock(CAST($1 AS INT), CAST($2 AS INT))";
constexpr const char* UnlockSql = "SELECT pg_advisory_unlock(CAST($1 AS INT), CAST($2 AS INT))";

}  // namespace

Status PgLocks::lock(uint32_t file, int64_t id, const PgStmt* then, PgResult* thenResult) {
  Key k = key(file, id);
  if (kept_.erase(k)) held_.insert(k);
  if (held_.count(k)) return Status::Ok;
  std::vector<PgStmt> stmts{{TryLockSql, {pgNum(k.first), pgNum(k.second)}}};
  if (then) stmts.push_back(*then);
  Status st;
  std::vector<PgResult> r = s_.pipeline(stmts, st);
  if (st != Status::Ok) return st;
  if (r[0].i64(0, 0) == 0) return Status::RecordLocked;
  held_.insert(k);
  if (then) *thenResult = std::move(r[1]);
  return Status::Ok;
}

void PgLocks::unlock(uint32_t file, int64_t id, bool inTxn) {
  Key k = key(file, id);
  // Inside a transaction, a record of a file it has claimed is let go at its end: until then
  // the claim keeps every other station's locked read and write of the file waiting, so none
  // can tell the difference.
  if (inTxn && id != ClaimMark && held_.count(key(file, ClaimMark)) && held_.erase(k)) {
    kept_.insert(k);
    return;
  }
  unlockKey(k);
}

void PgLocks::unlockKey(Key k) {
  if (!held_.erase(k)) return;
  Status st;
  s_.run(UnlockSql, {pgNum(k.first), pgNum(k.second)}, st);
}

bool PgLocks::locked(uint32_t file, int64_t id) const {
  return held_.count(key(file, id)) > 0;
}

bool PgLocks::lockedElsewhere(uint32_t file, int64_t id, bool inTxn) const {
  Key k = key(file, id);
  if (held_.count(k) || kept_.count(k)) return false;  // the lock is exclusive: it is ours
  // Whether another session holds a record from..to of the file; nullopt when it is not known.
  auto othersHold = [&](int64_t from, int64_t to) -> std::optional<bool> {
    Status st;
    PgResult r =
        s_.run(OthersLocksSql, {pgNum(int64_t(uint32_t(k.first))), pgNum(from), pgNum(to)}, st);
    if (st != Status::Ok) return std::nullopt;
    return r.rows() > 0;
  };
  // Once this transaction has claimed the file, a locked read elsewhere waits for the claim
  // before it keeps its lock: when no record of the file was held elsewhere then, none is
  // until the transaction ends, and its writes of the file need not look again.
  if (inTxn && id != ClaimMark && held_.count(key(file, ClaimMark))) {
    auto it = othersOnClaimed_.find(k.first);
    if (it == othersOnClaimed_.end()) {
      std::optional<bool> any = othersHold(0, int64_t(ClaimMark) - 1);
      if (!any) return false;
      it = othersOnClaimed_.emplace(k.first, *any).first;
    }
    if (!it->second) return false;
  }
  int64_t objid = int64_t(uint32_t(k.second));
  return othersHold(objid, objid).value_or(false);
}

// Waiting stations queue on the rows they want, so there is no waiting to show.
Status PgLocks::claim(uint32_t file) {
  Key k = key(file, ClaimMark);
  if (std::find(claims_.begin(), claims_.end(), k) != claims_.end()) return Status::Ok;
  dropAhead();
  Status st;
  PgResult r = s_.run("SELECT pg_try_advisory_xact_lock(CAST($1 AS INT), CAST($2 AS INT))",
                      {pgNum(k.first), pgNum(k.second)}, st);
  if (st != Status::Ok) return st;
  if (r.i64(0, 0) == 0) return Status::FileLocked;
  held_.insert(k);
  claims_.push_back(k);
  return Status::Ok;
}

std::string PgLocks::heldIds(uint32_t file) const {
  std::string ids = "{";
  for (const auto* set : {&held_, &kept_})
    for (const auto& [f, id] : *set)
      if (f == int64_t(file)) ids += (ids.size() > 1 ? "," : "") + std::to_string(id);
  return ids + "}";
}

std::optional<bool> PgLocks::takeAhead(int h, int64_t id) {
  if (ahead_.h != h || ahead_.id != id) return std::nullopt;
  Ahead a = std::exchange(ahead_, Ahead());
  if (a.got) held_.insert(a.k);
  return a.got;
}

void PgLocks::dropAhead() {
  Ahead a = std::exchange(ahead_, Ahead());
  if (!a.got) return;
  Status st;
  s_.run(UnlockSql, {pgNum(a.k.first), pgNum(a.k.second)}, st);
}

std::optional<PgStmt> PgLocks::releaseKeptStmt() {
  if (kept_.empty()) return std::nullopt;
  std::string firsts = "{", seconds = "{";
  for (const auto& [a, b] : kept_) {
    firsts += (firsts.size() > 1 ? "," : "") + std::to_string(a);
    seconds += (seconds.size() > 1 ? "," : "") + std::to_string(b);
  }
  kept_.clear();
  return PgStmt{
      "SELECT pg_advisory_unlock(a, b) FROM unnest(CAST($1 AS INT[]), CAST($2 AS INT[])) AS u(a, "
      "b)",
      {pgText(firsts + "}"), pgText(seconds + "}")}};
}

void PgLocks::releaseKept() {
  if (std::optional<PgStmt> release = releaseKeptStmt()) {
    Status st;
    s_.run(release->sql, release->params, st);
  }
}

void PgLocks::endTransaction(bool sessionGone) {
  if (sessionGone) kept_.clear();
  releaseKept();
  for (auto k : claims_) held_.erase(k);  // they went with the transaction
  claims_.clear();
  othersOnClaimed_.clear();
}

void PgLocks::retake() {
  std::set<Key> had;
  had.swap(held_);
  for (const auto& k : had) {
    Status st;
    PgResult r = s_.run(TryLockSql, {pgNum(k.first), pgNum(k.second)}, st);
    if (st != Status::Ok) return;
    if (r.i64(0, 0)) held_.insert(k);
  }
}

}  // namespace orv
