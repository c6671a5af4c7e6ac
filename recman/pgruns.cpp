#include "recman/pgruns.h"

#include "recman/recsql.h"

namespace orv {

void readPgRow(const PgResult& r, int i, RecRow& row) {
  row.id = r.i64(i, 0);
  row.ver = r.i64(i, 1);
  // Assigned in place: a run's slot keeps its buffers.
  row.data.assign(PQgetvalue(r.r, i, 2), size_t(PQgetlength(r.r, i, 2)));
  row.k.assign(PQgetvalue(r.r, i, 3), size_t(PQgetlength(r.r, i, 3)));
  row.o = r.i64(i, 4);
}

PgStmt fillStmt(const std::string& table, int keyno, bool dup, const KeyRun::Fill& fill) {
  const std::string kc = keyColumn('k', keyno), oc = keyColumn('o', keyno);
  PgStmt s;
  s.sql = "SELECT id, ver, data, " + kc + ", " + (dup ? oc : "CAST(0 AS BIGINT)") + " FROM " +
          table + " WHERE " + kc + " IS NOT NULL";
  if (fill.from.edge == PathPoint::Inside) {
    s.params.push_back(pgBytes(fill.from.k));
    if (dup) {
      s.sql +=
          std::string(" AND (") + kc + ", " + oc + (fill.forward ? ") >= " : ") < ") + "($1, $2)";
      s.params.push_back(pgNum(fill.from.o));
    } else {
      // A record's order on a key without duplicates is 0: the point's order says whether the
      // record at its image lies on the side read.
      const bool at = fill.from.o <= 0;
      s.sql += " AND " + kc + (fill.forward ? (at ? " >= " : " > ") : (at ? " < " : " <= ")) + "$1";
    }
  }
  const char* dir = fill.forward ? "" : " DESC";
  s.sql += " ORDER BY " + kc + dir + (dup ? ", " + oc + dir : "") + " LIMIT $" +
           std::to_string(s.params.size() + 1);
  s.params.push_back(pgNum(fill.limit));
  return s;
}

void takeFill(const PgResult& r, const KeyRun::Fill& fill, KeyRun& run) {
  const int n = r.rows();
  for (int i = 0; i < n; ++i) readPgRow(r, i, run.slot(fill));
  run.done(fill, n);
}

}  // namespace orv
