/*
 * Builds the SQL text of reads along a key path and works out how a write changes the
 * distinct-value counts. seekSql and seekParams must change together: one decides whether $1 and
 * $2 appear, the other how many to bind. Nothing here touches a database; distinctChange puts its
 * questions through a callback.
 */
#include "recman/recsql.h"

#include <cstring>

namespace orv {

// The numbers are copied in the machine's own byte order, 8 bytes each, so two keys make 16 bytes.
std::string uniqueBlob(const std::vector<int64_t>& u) {
  std::string b(u.size() * 8, '\0');
  if (!u.empty()) std::memcpy(b.data(), u.data(), b.size());
  return b;
}

std::vector<int64_t> uniqueOf(std::string_view stored, size_t nkeys) {
  std::vector<int64_t> u(nkeys, 0);
  if (stored.size() == nkeys * 8 && nkeys) std::memcpy(u.data(), stored.data(), stored.size());
  return u;
}

std::string sqlName(const std::string& ident) {
  std::string q = "\"";
  for (char c : ident) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string keyColumn(char c, int i) {
  return std::string(1, c) + std::to_string(i);
}

std::vector<std::string> recordColumns(const RecDef& def) {
  std::vector<std::string> cols{"id", "ver", "data"};
  // With duplicates on key 0 but not on key 1 the list is id, ver, data, k0, o0, k1.
  for (size_t k = 0; k < def.keys.size(); ++k) {
    cols.push_back(keyColumn('k', int(k)));
    if (def.keys[k].dup) cols.push_back(keyColumn('o', int(k)));
  }
  return cols;
}

std::string seekSql(const std::string& table, int k, bool dup, Seek how) {
  std::string kc = keyColumn('k', k), oc = keyColumn('o', k);
  // The constant keeps five columns in either form, so the order can be read by position.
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
      // The pair is compared as a whole: from image B with order 7 the read finds B with order 8
      // before any C. Without duplicates the image alone decides and $2 does not appear.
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

Status distinctChange(const RecDef& def, const RecKeys& was, const RecKeys& now,
                      const OthersWithKey& others, std::vector<int>& change) {
  change.assign(def.keys.size(), 0);
  for (size_t k = 0; k < def.keys.size(); ++k) {
    if (was[k] == now[k]) continue;
    // Going from A to B while another record keeps A gives 0 + 1 = 1; on a key without duplicates
    // it gives -1 + 1 = 0. A null image is no value and counts on neither side.
    for (const auto* image : {&was[k], &now[k]}) {
      if (!*image) continue;
      bool found = false;
      if (def.keys[k].dup)
        if (Status st = others(int(k), **image, found); st != Status::Ok) return st;
      if (!found) change[k] += image == &was[k] ? -1 : 1;
    }
  }
  return Status::Ok;
}

void writtenRow(RecRow& row, int64_t id, int64_t ver, int64_t o,
                const std::optional<std::string>& k, std::string_view data) {
  row.id = id;
  row.ver = ver;
  row.o = o;
  row.k = k.value_or("");
  row.data.assign(data);
}

}  // namespace orv
