// A record file of the earlier layout, each file a database of its own, written as that layout
// wrote it: meta and keyseg tables, records with their key images and duplicates' order.
#pragma once
#include <sqlite3.h>

#include <string>
#include <vector>

#include "base/bytes.h"
#include "recman/recdef.h"
#include "recman/reckey.h"

namespace orv::rectest {

// Writes a SQLite file in the earlier layout from a record definition and a list of records. One
// SQL script creates the tables, with columns in rec for each key, and fills meta and keyseg; a
// prepared insert then adds the records. The column definitions, the insert's parameters and the
// binding loop must all go through def.keys in the same order. Everything is one transaction,
// committed only when each step succeeded.
struct OldRecord {
  int64_t id;
  std::string data;
  int64_t order;  // place among its duplicates, on every key with duplicates
};

inline bool writeOldFile(const std::string& path, const RecDef& def,
                         const std::vector<OldRecord>& recs) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  std::string sql =
      "BEGIN; CREATE TABLE meta(k TEXT PRIMARY KEY, v ANY) STRICT;"
      "CREATE TABLE keyseg(keyno INT, segno INT, pos INT, len INT, flags INT, type INT,"
      " nullval INT, acs INT, PRIMARY KEY(keyno, segno)) STRICT;"
      "CREATE TABLE rec(id INTEGER PRIMARY KEY AUTOINCREMENT, ver INTEGER NOT NULL DEFAULT 0,"
      " data BLOB NOT NULL";
  for (size_t k = 0; k < def.keys.size(); ++k) {
    sql += ", k" + std::to_string(k) + " BLOB";
    if (def.keys[k].dup) sql += ", o" + std::to_string(k) + " INT";
  }
  sql += ") STRICT; INSERT INTO meta VALUES('magic','orvane-recman'),('version',1),('reclen'," +
         std::to_string(def.reclen) +
         "),('pagesize',4096),('file_id',77),('owner_salt',''),('owner_hash',''),"
         "('owner_level',0);";
  // The key segments are read back from the create buffer: entries of 16 bytes from offset 16 on,
  // with position at 0, length at 2, flags at 4 and type at 10.
  std::string buf = createBuffer(def);
  int segno = 0, keyno = 0;
  for (size_t off = 16; off + 16 <= buf.size(); off += 16) {
    int flags = uint16_t(getI16(buf, off + 4));
    sql += "INSERT INTO keyseg VALUES(" + std::to_string(keyno) + "," + std::to_string(segno) +
           "," + std::to_string(uint16_t(getI16(buf, off))) + "," +
           std::to_string(uint16_t(getI16(buf, off + 2))) + "," + std::to_string(flags) + "," +
           std::to_string(uint8_t(buf[off + 10])) + ",0,0);";
    ++segno;
    // Segments of one key are chained by the More flag. A key of two segments followed by a key of
    // one gives the rows (0,0), (0,1) and (1,0).
    if (!(flags & segflag::More)) segno = 0, ++keyno;
  }
  bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  std::string cols = "id, ver, data", vals = "?1, 0, ?2";
  // Parameters 1 and 2 are id and data. With two keys, only the first with duplicates, k0, o0 and
  // k1 get ?3, ?4 and ?5.
  int n = 3;
  for (size_t k = 0; k < def.keys.size(); ++k) {
    cols += ", k" + std::to_string(k);
    vals += ", ?" + std::to_string(n++);
    if (def.keys[k].dup) cols += ", o" + std::to_string(k), vals += ", ?" + std::to_string(n++);
  }
  sqlite3_stmt* s = nullptr;
  ok = ok && sqlite3_prepare_v2(db, ("INSERT INTO rec(" + cols + ") VALUES(" + vals + ")").c_str(),
                                -1, &s, nullptr) == SQLITE_OK;
  for (const OldRecord& r : recs) {
    if (!ok) break;
    sqlite3_bind_int64(s, 1, r.id);
    sqlite3_bind_blob(s, 2, r.data.data(), int(r.data.size()), SQLITE_TRANSIENT);
    int p = 3;
    for (const RecKey& key : def.keys) {
      // A key without an image is bound as NULL explicitly, because sqlite3_reset keeps the
      // bindings of the record before.
      auto img = recordKey(key, r.data);
      if (img)
        sqlite3_bind_blob(s, p, img->data(), int(img->size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(s, p);
      ++p;
      if (key.dup) sqlite3_bind_int64(s, p++, r.order);
    }
    ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  // After a failure nothing is committed, and closing the connection rolls the open transaction
  // back.
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

}  // namespace orv::rectest
