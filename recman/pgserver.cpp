/*
 * Opens a plain libpq connection once pgStore has accepted the url, and runs single statements on
 * it. A failed constructor leaves conn_ null, so callers check ok() before run or exec.
 */
#include "recman/pgserver.h"

#include "recman/recstore.h"

namespace orv {

ServerSession::ServerSession(const std::string& url, Outcome& why) {
  // The store makes the catalog when it is missing; this session only needs it there.
  if (!pgStore(url, why)) {
    why = why.within("cannot use the record server");
    return;
  }
  conn_ = pgConnect(url, why);
  if (!conn_) why = why.within("cannot use the record server");
}

ServerSession::~ServerSession() {
  if (conn_) PQfinish(conn_);
}

std::shared_ptr<PGresult> ServerSession::run(const std::string& sql,
                                             const std::vector<PgValue>& values, Outcome& why) {
  PgBound b(values);
  // b points into the strings of values, which must outlive the call. The final 1 asks for binary
  // results, the form resultInt decodes.
  std::shared_ptr<PGresult> r(PQexecParams(conn_, sql.c_str(), int(values.size()), nullptr,
                                           b.values.data(), b.lengths.data(), b.formats.data(), 1),
                              PQclear);
  ExecStatusType es = PQresultStatus(r.get());
  // On success why is left untouched, so an earlier failure in it stays.
  if (es == PGRES_COMMAND_OK || es == PGRES_TUPLES_OK) return r;
  why = {pgStatus(conn_, r.get()), "the record server: " + oneLine(PQresultErrorMessage(r.get()))};
  if (PQstatus(conn_) == CONNECTION_BAD) why = {Status::ServerGone, "the record server went away"};
  return nullptr;
}

Outcome ServerSession::exec(const std::string& sql) {
  Outcome why;
  run(sql, {}, why);
  return why;
}

}  // namespace orv
