/*
 * Runs the reads and writes of one record table through statements that File keeps prepared, and
 * remembers key images known to be in it. The row functions prepare a statement on first use, bind
 * and step it, reset it on return, and hand back SQLite's raw result code. prepareRoom must have
 * sized the per-key lists before a read by key. Transactions and the saving of counts are left to
 * the caller.
 */
#include "recman/sqltable.h"

#include <utility>

namespace orv {
namespace {

// A record as a read gives it: id, ver, data, key image and, on a key with duplicates, order.
void readRow(sqlite3_stmt* s, RecRow& row, bool dup) {
  row.id = sqlite3_column_int64(s, 0);
  row.ver = sqlite3_column_int64(s, 1);
  assignBlob(row.data, s, 2);
  assignBlob(row.k, s, 3);
  row.o = dup ? sqlite3_column_int64(s, 4) : 0;
}

}  // namespace

// False means that the image is not known here, not that the table lacks it; this is why add() may
// drop a full set.
bool KnownImages::has(int k, const std::string& image) const {
  return good_ && size_t(k) < images_.size() && images_[k].count(image) != 0;
}

void KnownImages::add(int k, const std::string& image) {
  if (!good_ || size_t(k) >= images_.size()) return;
  if (images_[k].size() >= MaxImages) images_[k].clear();
  images_[k].insert(image);
}

void KnownImages::remove(int k, const std::string& image) {
  if (good_ && size_t(k) < images_.size()) images_[k].erase(image);
}

void KnownImages::check(size_t nkeys, int64_t seq, int64_t records) {
  // Every insert and every move of a duplicate takes a new number; every delete lowers the count.
  if (good_ && seq == seq_ && records == records_ && images_.size() == nkeys) return;
  // After committed(40, 12), a check with 41 and 13 shows that something was written since and
  // starts empty, while 40 and 12 keep the images.
  images_.assign(nkeys, {});
  good_ = true;
}

void KnownImages::committed(int64_t seq, int64_t records) {
  seq_ = seq;
  records_ = records;
}

void KnownImages::forget() {
  good_ = false;
  images_.clear();
  seq_ = records_ = -1;
}

void File::finalize() {
  for (auto& a : fills)
    for (auto*& s : a) sqlite3_finalize(std::exchange(s, nullptr));
  for (auto* v : {&fetches, &others})
    for (auto*& s : *v) sqlite3_finalize(std::exchange(s, nullptr));
  for (auto& [mask, s] : updates) sqlite3_finalize(s);
  updates.clear();
  finalizeAll({&ins, &del});
}

// Overwrites the statement pointers without finalizing them, so on a file already in use
// finalize() must come first.
void File::prepareRoom() {
  fills.assign(nkeys(), {});
  runs.assign(size_t(nkeys()), {});
  fetches.assign(nkeys(), nullptr);
  others.assign(nkeys(), nullptr);
}

int fillRun(sqlite3* db, File& f, int keyno, const KeyRun::Fill& fill, KeyRun& run) {
  // The point's order tells, on a key without duplicates, whether the record at its image
  // counts: a record's order there is 0.
  const bool dup = f.dup(keyno), edge = fill.from.edge != PathPoint::Inside;
  // Forward takes records at or after the point, backward those before it. Without duplicates the
  // order is not in the SQL and picks the comparison instead: from image B with order 1, forward
  // reads k > B (2) and backward k <= B (5); with order 0 they read k >= B (1) and k < B (4). The
  // edges, 0 and 3, have no bound.
  const int which = fill.forward ? (edge ? 0 : dup || fill.from.o <= 0 ? 1 : 2)
                                 : (edge ? 3 : dup || fill.from.o <= 0 ? 4 : 5);
  sqlite3_stmt*& s = f.fills[keyno][which];
  if (int rc = prepareOnce(db, s, [&] {
        std::string kc = keyColumn('k', keyno), oc = keyColumn('o', keyno);
        // A bound leaves out null keys by itself; so does a key that cannot be null.
        const RecKey& key = f.info.def.keys[keyno];
        std::string sql = "SELECT id, ver, data, " + kc + (dup ? ", " + oc : "") + " FROM " +
                          f.table + " WHERE ";
        const char* rel[] = {"", " >= ", " > ", "", " < ", " <= "};
        if (which % 3 != 0)
          sql += dup ? "(" + kc + ", " + oc + ")" + rel[which] + "(?1, ?2)" : kc + rel[which] + "?1";
        else
          sql += key.nullAll || key.nullAny ? kc + " IS NOT NULL" : "1";
        const char* dir = fill.forward ? "" : " DESC";
        sql += " ORDER BY " + kc + dir + (dup ? ", " + oc + dir : "") + " LIMIT ?3";
        return sql;
      }))
    return rc;
  Using u{s};
  if (!edge) {
    sqlite3_bind_blob(s, 1, fill.from.k.data(), int(fill.from.k.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, fill.from.o);
  }
  sqlite3_bind_int(s, 3, fill.limit);
  int got = 0;
  int rc = stepRead(s);
  for (; rc == SQLITE_ROW; rc = sqlite3_step(s), ++got) readRow(s, run.slot(fill), dup);
  // The run is told of its new rows only when the read reached its end, so a read that failed
  // midway is not reported as done.
  if (rc == SQLITE_DONE) run.done(fill, got);
  return rc;
}

int fetchRow(sqlite3* db, File& f, int64_t id, int keyno, RecRow& row) {
  sqlite3_stmt*& s = f.fetches[keyno];
  if (int rc = prepareOnce(db, s, [&] {
        return "SELECT id, ver, data, " + keyColumn('k', keyno) +
               (f.dup(keyno) ? ", " + keyColumn('o', keyno) : "") + " FROM " + f.table +
               " WHERE id = ?1";
      }))
    return rc;
  Using u{s};
  sqlite3_bind_int64(s, 1, id);
  int rc = stepRead(s);
  if (rc == SQLITE_ROW) readRow(s, row, f.dup(keyno));
  return rc;
}

// ROW means that another record has the image, DONE that none does. Leaving out id keeps the
// record being written from answering for itself.
int otherWithKey(sqlite3* db, File& f, int k, const std::string& key, int64_t id) {
  sqlite3_stmt*& s = f.others[k];
  if (int rc = prepareOnce(db, s, [&] {
        return "SELECT 1 FROM " + f.table + " WHERE " + keyColumn('k', k) +
               " = ?1 AND id <> ?2 LIMIT 1";
      }))
    return rc;
  Using u{s};
  sqlite3_bind_blob(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
  sqlite3_bind_int64(s, 2, id);
  return sqlite3_step(s);
}

int insertRow(sqlite3* db, File& f, int64_t id, std::string_view data, const RecKeys& keys) {
  int n = f.nkeys();
  if (int rc = prepareOnce(db, f.ins, [&] {
        std::string cols = "id, ver, data", vals = "?1, 0, ?2";
        for (int k = 0; k < n; ++k) {
          cols += ", " + keyColumn('k', k);
          vals += ", ?" + std::to_string(k + 3);
          // The id doubles as the order, so a record given a higher id than those before it comes
          // last among its duplicates.
          if (f.dup(k)) cols += ", " + keyColumn('o', k), vals += ", ?1";
        }
        return "INSERT INTO " + f.table + "(" + cols + ") VALUES(" + vals + ")";
      }))
    return rc;
  sqlite3_stmt* s = f.ins;
  Using u{s};
  sqlite3_bind_int64(s, 1, id);
  sqlite3_bind_blob(s, 2, data.data(), int(data.size()), SQLITE_STATIC);
  for (int k = 0; k < n; ++k) bindKey(s, k + 3, keys[k]);
  return sqlite3_step(s);
}

int updateRow(sqlite3* db, File& f, uint64_t mask, int64_t id, int64_t ver, std::string_view data,
              const RecKeys& keys, int64_t& seq, int keyno, int64_t& o, bool& changed) {
  int n = f.nkeys();
  // One statement is kept per set of changed keys, bit k standing for key k.
  sqlite3_stmt*& s = f.updates[mask];
  if (int rc = prepareOnce(db, s, [&] {
        std::string set = "ver = ver + 1, data = ?2";
        for (int k = 0; k < n; ++k) {
          if (!(mask >> k & 1)) continue;
          // Parameter numbers are fixed by key, not packed: key 1 has ?6 and ?7 whatever the mask,
          // and the binding loop below relies on that.
          set += ", " + keyColumn('k', k) + " = ?" + std::to_string(4 + 2 * k);
          if (f.dup(k)) set += ", " + keyColumn('o', k) + " = ?" + std::to_string(5 + 2 * k);
        }
        return "UPDATE " + f.table + " SET " + set + " WHERE id = ?1 AND ver = ?3";
      }))
    return rc;
  Using u{s};
  sqlite3_bind_int64(s, 1, id);
  sqlite3_bind_blob(s, 2, data.data(), int(data.size()), SQLITE_STATIC);
  sqlite3_bind_int64(s, 3, ver);
  for (int k = 0; k < n; ++k) {
    if (!(mask >> k & 1)) continue;
    bindKey(s, 4 + 2 * k, keys[k]);
    if (f.dup(k)) {
      // Each changed key with duplicates takes a number of its own, and seq carries the last one
      // back to the caller. o is set only when the key read, keyno, is among them.
      sqlite3_bind_int64(s, 5 + 2 * k, ++seq);
      if (k == keyno) o = seq;
    }
  }
  int rc = sqlite3_step(s);
  // A version that has moved on matches no row yet still ends in DONE, so the count of changed
  // rows tells the two apart. It is looked at only after DONE, when it belongs to this statement.
  changed = rc == SQLITE_DONE && sqlite3_changes(db) == 1;
  return rc;
}

int deleteRow(sqlite3* db, File& f, int64_t id, int64_t ver, bool& changed) {
  if (int rc = prepareOnce(
          db, f.del, [&] { return "DELETE FROM " + f.table + " WHERE id = ?1 AND ver = ?2"; }))
    return rc;
  Using u{f.del};
  sqlite3_bind_int64(f.del, 1, id);
  sqlite3_bind_int64(f.del, 2, ver);
  int rc = sqlite3_step(f.del);
  changed = rc == SQLITE_DONE && sqlite3_changes(db) == 1;
  return rc;
}

int checkColumns(sqlite3* db, const File& f) {
  std::string cols = "id, ver, data";
  for (int k = 0; k < f.nkeys(); ++k) cols += ", " + keyColumn('k', k) + ", " + f.order(k);
  sqlite3_stmt* s = nullptr;
  // Preparing alone makes SQLite resolve the table and its columns, so a missing one fails here
  // without a row being read.
  int rc = sqlite3_prepare_v2(db, ("SELECT " + cols + " FROM " + f.table + " LIMIT 0").c_str(), -1,
                              &s, nullptr);
  sqlite3_finalize(s);
  return rc;
}

}  // namespace orv
