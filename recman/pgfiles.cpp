#include "recman/pgfiles.h"

#include <libpq-fe.h>

#include "recman/pgsession.h"
#include "recman/pgstore.h"

namespace orv {
namespace {

// libpq's messages run over several lines; a tool says them in one.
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

// The files of dir and below it, as a condition on the catalog's dir with dir as $1.
constexpr const char* Below = "(dir = $1 OR left(dir, length($1) + 1) = $1 || '/')";

}  // namespace

PgBound::PgBound(const std::vector<PgValue>& params) {
  for (const PgValue& p : params) {
    values.push_back(p.null ? nullptr : p.value.data());
    lengths.push_back(int(p.value.size()));
    formats.push_back(p.binary ? 1 : 0);
  }
}

ServerSession::ServerSession(const std::string& url, std::string& error) {
  // The store makes the catalog when it is missing; this session only needs it there.
  if (!pgStore(url, error)) {
    error = "cannot use the record server: " + oneLine(error);
    return;
  }
  std::string why;
  conn_ = pgConnect(url, why);
  if (!conn_) error = "cannot use the record server: " + oneLine(why);
}

ServerSession::~ServerSession() {
  if (conn_) PQfinish(conn_);
}

std::shared_ptr<PGresult> ServerSession::run(const std::string& sql,
                                             const std::vector<PgValue>& values,
                                             std::string& error) {
  PgBound b(values);
  std::shared_ptr<PGresult> r(PQexecParams(conn_, sql.c_str(), int(values.size()), nullptr,
                                           b.values.data(), b.lengths.data(), b.formats.data(), 1),
                              PQclear);
  ExecStatusType es = PQresultStatus(r.get());
  if (es == PGRES_COMMAND_OK || es == PGRES_TUPLES_OK) return r;
  error = "the record server: " + oneLine(PQresultErrorMessage(r.get()));
  if (PQstatus(conn_) == CONNECTION_BAD) error = "the record server went away";
  return nullptr;
}

std::string ServerSession::exec(const std::string& sql) {
  std::string error;
  run(sql, {}, error);
  return error;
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

std::string countServerFiles(const std::string& url, const std::string& dir, int64_t& files) {
  std::string error;
  ServerSession s(url, error);
  if (!s.ok()) return error;
  auto r = s.run(std::string("SELECT count(*) FROM orv_files WHERE ") + Below, {{dir}}, error);
  if (r) files = resultInt(r.get(), 0, 0);
  return error;
}

std::string moveServerFiles(const std::string& url,
                            const std::vector<std::pair<std::string, std::string>>& moves) {
  std::string error;
  ServerSession s(url, error);
  if (!s.ok()) return error;
  if (std::string e = s.exec("BEGIN"); !e.empty()) return e;
  for (const auto& [from, to] : moves) {
    auto r = s.run(std::string("SELECT count(*) FROM orv_files WHERE ") + Below, {{to}}, error);
    if (r && resultInt(r.get(), 0, 0) > 0)
      error = "the record server already holds record files of " + to;
    if (error.empty())
      s.run(std::string("UPDATE orv_files SET dir = $2 || substr(dir, length($1) + 1) WHERE ") +
                Below,
            {{from}, {to}}, error);
    if (!error.empty()) break;
  }
  if (error.empty()) error = s.exec("COMMIT");
  if (!error.empty()) s.exec("ROLLBACK");
  return error;
}

std::string dropServerFiles(const std::string& url, const std::string& dir) {
  std::string error;
  ServerSession s(url, error);
  if (!s.ok()) return error;
  if (std::string e = s.exec("BEGIN"); !e.empty()) return e;
  auto r =
      s.run(std::string("DELETE FROM orv_files WHERE ") + Below + " RETURNING tab", {{dir}}, error);
  for (int i = 0; r && error.empty() && i < PQntuples(r.get()); ++i)
    error = s.exec("DROP TABLE IF EXISTS r" + std::to_string(resultInt(r.get(), i, 0)));
  if (error.empty()) error = s.exec("COMMIT");
  if (!error.empty()) s.exec("ROLLBACK");
  return error;
}

}  // namespace orv
