/*
 * Counts, moves or drops the catalog rows of a directory tree, each call on a ServerSession of its
 * own. Moves and drops run between BEGIN and COMMIT, and a failed step leads to ROLLBACK, whose
 * own result is ignored so that why keeps the first failure.
 */
#include "recman/pgfiles.h"

#include "recman/pgserver.h"

namespace orv {
namespace {

// The files of dir and below it, as a condition on the catalog's dir with dir as $1.
constexpr const char* Below = "(dir = $1 OR left(dir, length($1) + 1) = $1 || '/')";

}  // namespace

Outcome countServerFiles(const std::string& url, const std::string& dir, int64_t& files) {
  Outcome why;
  ServerSession s(url, why);
  if (!s.ok()) return why;
  auto r = s.run(std::string("SELECT count(*) FROM orv_files WHERE ") + Below, {{dir}}, why);
  if (r) files = resultInt(r.get(), 0, 0);
  return why;
}

Outcome moveServerFiles(const std::string& url,
                        const std::vector<std::pair<std::string, std::string>>& moves) {
  Outcome why;
  ServerSession s(url, why);
  if (!s.ok()) return why;
  if (Outcome e = s.exec("BEGIN"); !e.ok()) return e;
  for (const auto& [from, to] : moves) {
    // Looked up inside the loop, so rows moved by an earlier pair count as files of a later pair's
    // target.
    auto r = s.run(std::string("SELECT count(*) FROM orv_files WHERE ") + Below, {{to}}, why);
    if (r && resultInt(r.get(), 0, 0) > 0)
      why = {Status::FileExists, "the record server already holds record files of " + to};
    // Only the prefix changes: from /a to /b, substr starts at 3, so /a/x becomes /b/x and /a
    // itself becomes /b.
    if (why.ok())
      s.run(std::string("UPDATE orv_files SET dir = $2 || substr(dir, length($1) + 1) WHERE ") +
                Below,
            {{from}, {to}}, why);
    if (!why.ok()) break;
  }
  if (why.ok()) why = s.exec("COMMIT");
  if (!why.ok()) (void)s.exec("ROLLBACK");
  return why;
}

Outcome dropServerFiles(const std::string& url, const std::string& dir) {
  Outcome why;
  ServerSession s(url, why);
  if (!s.ok()) return why;
  if (Outcome e = s.exec("BEGIN"); !e.ok()) return e;
  auto r =
      s.run(std::string("DELETE FROM orv_files WHERE ") + Below + " RETURNING tab", {{dir}}, why);
  // Row 12 has table r12. PostgreSQL rolls back DROP TABLE too, so a failure midway brings back
  // rows and tables together.
  for (int i = 0; r && why.ok() && i < PQntuples(r.get()); ++i)
    why = s.exec("DROP TABLE IF EXISTS r" + std::to_string(resultInt(r.get(), i, 0)));
  if (why.ok()) why = s.exec("COMMIT");
  if (!why.ok()) (void)s.exec("ROLLBACK");
  return why;
}

}  // namespace orv
