// A session of the PostgreSQL backend: one connection, its statements prepared once and run
// with binary results, several sent in one trip, and the record manager's status for the
// server's answer. A session found gone gives 91 until it is made again.
#pragma once
#include <libpq-fe.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "recman/btcodes.h"
#include "recman/outcome.h"

namespace orv {

// One value bound to a statement: text, bytes (bytea) sent as they are, or SQL NULL.
struct PgValue {
  std::string value;
  bool binary = false;
  bool null = false;
};

// Values as libpq takes them: pointers, lengths and formats, valid while the values live.
struct PgBound {
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  explicit PgBound(const std::vector<PgValue>& params);
};

// A binary result's column as an integer (bool, int2, int4 and int8 read as what they hold),
// or as its bytes.
int64_t resultInt(const PGresult* r, int row, int col);
std::string resultBytes(const PGresult* r, int row, int col);

// Statement parameters: text, a number, bytes (bytea), a key image (a null key as NULL).
PgValue pgText(std::string v);
PgValue pgNum(int64_t v);
PgValue pgBytes(std::string_view v);
PgValue pgKey(const std::optional<std::string>& k);

// A result, cleared when it goes; columns come in binary.
struct PgResult {
  PGresult* r = nullptr;
  PgResult() = default;
  explicit PgResult(PGresult* p) : r(p) {}
  PgResult(const PgResult&) = delete;
  PgResult(PgResult&& o) noexcept : r(std::exchange(o.r, nullptr)) {}
  PgResult& operator=(PgResult&& o) noexcept {
    std::swap(r, o.r);
    return *this;
  }
  ~PgResult() { PQclear(r); }
  int rows() const { return PQntuples(r); }
  bool null(int row, int c) const { return PQgetisnull(r, row, c); }
  std::string str(int row, int c) const {
    return std::string(PQgetvalue(r, row, c), size_t(PQgetlength(r, row, c)));
  }
  int64_t i64(int row, int c) const { return resultInt(r, row, c); }
  int64_t affected() const { return std::atoll(PQcmdTuples(r)); }
};

// One statement of a pipeline.
struct PgStmt {
  std::string sql;
  std::vector<PgValue> params;
};

// A write sent without waiting for its answer, and what is made of that answer when it comes:
// false when it is not the one the write was sent for.
struct PgDeferred {
  PgStmt stmt;
  std::function<bool(const PgResult&)> answered;
};

// The record manager's status for a failed statement's result r on c (91 when the session went).
Status pgStatus(PGconn* c, const PGresult* r);

// ident quoted as a name of PostgreSQL.
std::string pgQuotedName(const std::string& ident);

// libpq's messages run over several lines; the record manager's say them in one.
std::string oneLine(std::string s);

// A connection to url with the server's notices kept quiet; null, with libpq's reason in one
// line in why (status 91), when it cannot be made.
PGconn* pgConnect(const std::string& url, Outcome& why);

class PgSession {
 public:
  PgSession(PGconn* c, std::string url) : conn_(c), url_(std::move(url)) { watch(); }
  ~PgSession() {
    if (conn_) PQfinish(conn_);
  }
  PgSession(const PgSession&) = delete;
  PgSession& operator=(const PgSession&) = delete;

  // The session's settings: lock waits and index reads. Ok or the failure's status.
  Status settings() const;
  // Runs sql with params; st gets Ok or the status of its failure.
  PgResult run(const std::string& sql, const std::vector<PgValue>& params, Status& st) const;
  // Statements sent together and run in turn, each seeing what those before it did; their
  // results, and in st the status of the first that failed.
  std::vector<PgResult> pipeline(const std::vector<PgStmt>& stmts, Status& st) const;
  // A statement without parameters, not kept prepared; Ok or the failure's status. ROLLBACK
  // drops the writes deferred, COMMIT sends them first.
  Status exec(const std::string& sql) const;
  // Queues a write whose success is known: it goes ahead of the next statement, in its trip.
  // Ok, or the status of preparing it.
  Status defer(PgDeferred d) const;
  // Sends the writes deferred and takes their answers; Ok, or the status of the first that
  // failed (its transaction is failed then).
  Status flush() const;
  // Notes a session found gone: every statement gives 91 until renew makes a new one.
  Status gone(Status st) const {
    if (st == Status::ServerGone) gone_ = true;
    return st;
  }
  bool isGone() const { return gone_; }
  // The server's words for the last statement that failed: its first line, without the
  // statement quoted after it.
  std::string lastError() const;
  // Whether the transaction under way has failed (the server refuses its statements).
  // A deferred write answered otherwise than it was sent for fails it as well.
  bool failedTransaction() const {
    return broken_ || PQtransactionStatus(conn_) == PQTRANS_INERROR;
  }
  // Whether a transaction is open on the server, failed or not.
  bool inTransaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }
  // How many prepared statements have been sent: a result read ahead is good while it stays.
  uint64_t sent() const { return sent_; }
  // A new connection for one found gone; false when none can be made. settings gets the
  // status of the new session's settings.
  bool renew(Status& settings);
  // In a forked child: the connection belongs to the parent, and closing it here would end
  // the parent's session.
  void abandon() { conn_ = nullptr; }

 private:
  // Whether the connection still stands, as far as can be seen without a trip.
  bool alive() const;
  // Hears the server's notices on the connection, for alive.
  void watch();
  // The name sql is prepared under; the first time it is a new one, prepared in the trip of
  // its first use. Null when the session is gone (st 91).
  const std::string* statement(const std::string& sql, Status& st) const;

  PGconn* conn_;
  std::string url_;
  mutable bool gone_ = false;
  mutable uint64_t sent_ = 0;
  mutable bool broken_ = false, ended_ = false;
  mutable std::vector<std::pair<PgDeferred, const std::string*>> deferred_;
  mutable std::map<std::string, std::string> prepared_;  // sql -> statement name
  mutable std::set<std::string> unready_;  // names not yet prepared on the server
  mutable uint64_t named_ = 0;             // names given
};

}  // namespace orv
