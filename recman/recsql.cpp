#include "recman/recsql.h"

namespace orv {

std::string keyColumn(char c, int i) {
  return std::string(1, c) + std::to_string(i);
}

std::string seekSql(const std::string& table, int k, bool dup, Seek how) {
  std::string kc = keyColumn('k', k), oc = keyColumn('o', k);
  std::string sql = "SELECT id, ver, data, " + kc + ", " + (dup ? oc : "CAST(0 AS BIGINT)") +
                    " FROM " + table + " WHERE ";
  std::string asc = dup ? kc + ", " + oc : kc;
  std::string desc = dup ? kc + " DESC, " + oc + " DESC" : kc + " DESC";
  switch (how) {
    case Seek::Equal:
      sql += kc + " = $1 ORDER BY " + asc;
      break;
    case Seek::Greater:
      sql += kc + " > $1 ORDER BY " + asc;
      break;
    case Seek::GreaterOrEqual:
      sql += kc + " >= $1 ORDER BY " + asc;
      break;
    case Seek::Less:
      sql += kc + " < $1 ORDER BY " + desc;
      break;
    case Seek::LessOrEqual:
      sql += kc + " <= $1 ORDER BY " + desc;
      break;
    case Seek::First:
      sql += kc + " IS NOT NULL ORDER BY " + asc;
      break;
    case Seek::Last:
      sql += kc + " IS NOT NULL ORDER BY " + desc;
      break;
    case Seek::Next:
      sql += dup ? kc + " IS NOT NULL AND (" + kc + ", " + oc + ") > ($1, $2) ORDER BY " + asc
                 : kc + " > $1 ORDER BY " + asc;
      break;
    case Seek::Previous:
      sql += dup ? kc + " IS NOT NULL AND (" + kc + ", " + oc + ") < ($1, $2) ORDER BY " + desc
                 : kc + " < $1 ORDER BY " + desc;
      break;
  }
  return sql + " LIMIT 1";
}

int seekParams(int, bool dup, Seek how) {
  if (how == Seek::First || how == Seek::Last) return 0;
  return dup && (how == Seek::Next || how == Seek::Previous) ? 2 : 1;
}

}  // namespace orv
