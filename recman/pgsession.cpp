#include "recman/pgsession.h"

#include <poll.h>

#include <algorithm>

namespace orv {
namespace {

// A write waits this long for a file another station's transaction holds before 85, as do
// Begin Transaction and locked reads.
constexpr const char* LockTimeout = "SET lock_timeout = '2s'";
// Every read goes by an index: a plan kept from when a table was small would otherwise go on
// scanning it whole as it grows.
constexpr const char* IndexReads = "SET enable_seqscan = off";

}  // namespace

std::string oneLine(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '\n' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

PgBound::PgBound(const std::vector<PgValue>& params) {
  for (const PgValue& p : params) {
    values.push_back(p.null ? nullptr : p.value.data());
    lengths.push_back(int(p.value.size()));
    formats.push_back(p.binary ? 1 : 0);
  }
}

int64_t resultInt(const PGresult* r, int row, int col) {
  const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(r, row, col));
  int n = PQgetlength(r, row, col);
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  // bool is one byte, unsigned; the integers are signed, int8 fills all 64 bits.
  if (n == 2) return int16_t(uint16_t(v));
  if (n == 4) return int32_t(uint32_t(v));
  return int64_t(v);
}

std::string resultBytes(const PGresult* r, int row, int col) {
  return std::string(PQgetvalue(r, row, col), size_t(PQgetlength(r, row, col)));
}

PgValue pgText(std::string v) {
  return {std::move(v), false, false};
}
PgValue pgNum(int64_t v) {
  return pgText(std::to_string(v));
}
PgValue pgBytes(std::string_view v) {
  return {std::string(v), true, false};
}
PgValue pgKey(const std::optional<std::string>& k) {
  return k ? pgBytes(*k) : PgValue{"", true, true};
}

Status pgStatus(PGconn* c, const PGresult* r) {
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

std::string pgQuotedName(const std::string& ident) {
  std::string q = "\"";
  for (char c : ident) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

PGconn* pgConnect(const std::string& url, Outcome& why) {
  PGconn* c = PQconnectdb(url.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    why = {Status::ServerGone, oneLine(PQerrorMessage(c))};
    PQfinish(c);
    return nullptr;
  }
  // The server's notices (a catalog that already exists) are not the program's output.
  PQsetNoticeProcessor(
      c, [](void*, const char*) {}, nullptr);
  return c;
}

Status PgSession::settings() const {
  if (Status st = exec(LockTimeout); st != Status::Ok) return st;
  return exec(IndexReads);
}

const std::string* PgSession::statement(const std::string& sql, Status& st) const {
  st = Status::Ok;
  ++sent_;
  if (gone_ || !conn_ || PQstatus(conn_) == CONNECTION_BAD) {
    st = gone(Status::ServerGone);
    return nullptr;
  }
  auto [it, fresh] = prepared_.try_emplace(sql, "s" + std::to_string(named_++));
  if (fresh) unready_.insert(it->second);
  return &it->second;
}

PgResult PgSession::run(const std::string& sql, const std::vector<PgValue>& params,
                        Status& st) const {
  auto known = prepared_.find(sql);
  if (!deferred_.empty() || known == prepared_.end() || unready_.count(known->second)) {
    std::vector<PgResult> rs = pipeline({{sql, params}}, st);
    return rs.empty() ? PgResult() : std::move(rs[0]);
  }
  const std::string* name = statement(sql, st);
  if (!name) return PgResult();
  PgBound b(params);
  PgResult r(PQexecPrepared(conn_, name->c_str(), int(params.size()), b.values.data(),
                            b.lengths.data(), b.formats.data(), 1));
  ExecStatusType es = PQresultStatus(r.r);
  if (es != PGRES_COMMAND_OK && es != PGRES_TUPLES_OK) st = gone(pgStatus(conn_, r.r));
  return r;
}

std::vector<PgResult> PgSession::pipeline(const std::vector<PgStmt>& stmts, Status& st) const {
  if (gone_ || !conn_ || PQstatus(conn_) == CONNECTION_BAD) {
    // What was deferred went with the session's transaction.
    deferred_.clear();
    st = gone(Status::ServerGone);
    return {};
  }
  std::vector<const PgStmt*> all;
  std::vector<const std::string*> names;
  for (const PgStmt& s : stmts) {
    names.push_back(statement(s.sql, st));
    if (!names.back()) return {};
  }
  st = Status::Ok;
  // The writes deferred go first, in the same trip.
  auto queued = std::exchange(deferred_, {});
  for (const auto& [d, name] : queued) all.push_back(&d.stmt);
  for (const PgStmt& s : stmts) all.push_back(&s);
  names.insert(names.begin(), queued.size(), nullptr);
  for (size_t i = 0; i < queued.size(); ++i) names[i] = queued[i].second;
  if (all.empty()) return {};
  // A statement's first use prepares it in the same trip, just before it: what is sent, in
  // order, is each statement (its index in all) or a preparation (-1 - its index in preps).
  std::vector<size_t> preps;
  std::vector<long> order;
  bool sent = PQenterPipelineMode(conn_) == 1;
  for (size_t i = 0; sent && i < all.size(); ++i) {
    if (unready_.count(*names[i])) {
      unready_.erase(*names[i]);
      order.push_back(-1 - long(preps.size()));
      preps.push_back(i);
      sent = PQsendPrepare(conn_, names[i]->c_str(), all[i]->sql.c_str(),
                           int(all[i]->params.size()), nullptr) == 1;
    }
    PgBound b(all[i]->params);
    order.push_back(long(i));
    sent = sent && PQsendQueryPrepared(conn_, names[i]->c_str(), int(all[i]->params.size()),
                                       b.values.data(), b.lengths.data(), b.formats.data(),
                                       1) == 1;
  }
  sent = sent && PQpipelineSync(conn_) == 1;
  std::vector<PgResult> out, prepared;
  // Each result comes followed by a null, then the end of the pipeline.
  size_t got = 0;
  for (; sent && got < order.size(); ++got) {
    PgResult r(PQgetResult(conn_));
    if (!r.r) break;
    while (PGresult* more = PQgetResult(conn_)) PQclear(more);
    (order[got] < 0 ? prepared : out).push_back(std::move(r));
  }
  if (got == order.size()) PQclear(PQgetResult(conn_));
  PQexitPipelineMode(conn_);
  for (size_t k = 0, i = 0, p = 0; k < got; ++k) {
    const PgResult& r = order[k] < 0 ? prepared[p++] : out[i++];
    ExecStatusType es = PQresultStatus(r.r);
    if (es != PGRES_COMMAND_OK && es != PGRES_TUPLES_OK) {
      st = gone(pgStatus(conn_, r.r));
      break;
    }
    if (order[k] >= 0 && size_t(order[k]) < queued.size() &&
        !queued[size_t(order[k])].first.answered(r)) {
      broken_ = true;
      st = Status::Conflict;
      break;
    }
  }
  if (got < order.size() && st == Status::Ok) st = gone(pgStatus(conn_, nullptr));
  // A preparation refused, or never reached, is made again at the statement's next use.
  for (size_t p = 0; p < preps.size(); ++p)
    if (p >= prepared.size() || PQresultStatus(prepared[p].r) != PGRES_COMMAND_OK)
      prepared_.erase(all[preps[p]]->sql);
  out.erase(out.begin(), out.begin() + std::ptrdiff_t(std::min(queued.size(), out.size())));
  return out;
}

bool PgSession::alive() const {
  // Nothing comes on an idle connection but notices, and the server's word that it ends it.
  for (int i = 0; i < 2 && !ended_; ++i) {
    pollfd p{PQsocket(conn_), POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    if (PQconsumeInput(conn_) == 0) return false;
    (void)PQisBusy(conn_);  // reads what came, its notices among it
  }
  return !ended_ && PQstatus(conn_) != CONNECTION_BAD;
}

void PgSession::watch() {
  ended_ = false;
  if (!conn_) return;
  // The server's notices are not the program's output; a fatal one tells the session ends.
  PQsetNoticeReceiver(
      conn_,
      [](void* self, const PGresult* r) {
        const char* sev = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
        std::string s = sev ? sev : "";
        if (s == "FATAL" || s == "PANIC") static_cast<const PgSession*>(self)->ended_ = true;
      },
      this);
}

Status PgSession::defer(PgDeferred d) const {
  // A session already gone says so at the write, as when the write waits for its answer.
  if (conn_ && !gone_ && !alive()) return gone(Status::ServerGone);
  Status st;
  const std::string* name = statement(d.stmt.sql, st);
  if (!name) return st;
  deferred_.emplace_back(std::move(d), name);
  return Status::Ok;
}

Status PgSession::flush() const {
  Status st = Status::Ok;
  if (!deferred_.empty()) (void)pipeline({}, st);
  return st;
}

Status PgSession::exec(const std::string& sql) const {
  if (sql == "ROLLBACK") deferred_.clear();
  Status st = flush();
  if (sql == "COMMIT" || sql == "ROLLBACK") {
    // A transaction whose deferred writes failed is not committed: it goes, with their status.
    if (st != Status::Ok && !gone_) (void)exec("ROLLBACK");
    broken_ = false;
  }
  if (st != Status::Ok) return st;
  if (gone_ || !conn_ || PQstatus(conn_) == CONNECTION_BAD) return gone(Status::ServerGone);
  PgResult r(PQexec(conn_, sql.c_str()));
  ExecStatusType es = PQresultStatus(r.r);
  return es == PGRES_COMMAND_OK || es == PGRES_TUPLES_OK ? Status::Ok : gone(pgStatus(conn_, r.r));
}

std::string PgSession::lastError() const {
  std::string said = conn_ ? PQerrorMessage(conn_) : "";
  said = said.substr(0, said.find('\n'));
  if (said.rfind("ERROR:", 0) == 0) said.erase(0, said.find_first_not_of(' ', 6));
  return said;
}

bool PgSession::renew(Status& settingsStatus) {
  Outcome why;
  PGconn* c = pgConnect(url_, why);
  if (!c) return false;
  if (conn_) PQfinish(conn_);
  conn_ = c;
  watch();
  gone_ = broken_ = false;
  prepared_.clear();
  unready_.clear();
  deferred_.clear();
  settingsStatus = settings();
  return true;
}

}  // namespace orv
