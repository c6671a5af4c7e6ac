// A record file of the SQLite backend as the connection has it open: its catalog row, its
// counts while a transaction writes it, and its record table's statements. Each statement
// gives SQLite's result code; what it means for the record manager is the store's to say.
#pragma once
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "recman/keyrun.h"
#include "recman/recsql.h"
#include "recman/recstore.h"
#include "recman/sqlcatalog.h"

namespace orv {

// Key images of a file's keys with duplicates that some record is known to have, as this
// process last wrote the file: a write that takes one of them leaves the distinct-value count
// as it is without asking the database. Good while the file's catalog row still shows the
// last number given and the record count that this process committed; ended otherwise.
class KnownImages {
 public:
  // Whether image is known on key k (always false outside a transaction that checked).
  bool has(int k, const std::string& image) const;
  void add(int k, const std::string& image);
  void remove(int k, const std::string& image);
  // At a transaction's first write of the file, with its catalog row's seq and records: the
  // images stay only when nothing changed the file since this process's last commit of it.
  void check(size_t nkeys, int64_t seq, int64_t records);
  // The transaction ended: committed leaving the catalog row at seq and records, or not.
  void committed(int64_t seq, int64_t records);
  void forget();

 private:
  static constexpr size_t MaxImages = 8192;  // a key's set starts afresh past this
  std::vector<std::unordered_set<std::string>> images_;
  bool good_ = false;
  int64_t seq_ = -1, records_ = -1;
};

struct File {
  Dir* dir = nullptr;
  std::string name;
  int64_t tab = 0;
  std::string table;  // dN.rT
  int refs = 0;
  uint32_t fileId = 0;
  RecFileInfo info;
  Stats stats;
  std::vector<std::array<sqlite3_stmt*, 6>> fills;  // by key: the reads of fillRun
  std::vector<KeyRun> runs;                          // by key: its records read ahead
  KnownImages known;                                 // key images some record is known to have
  uint64_t writes = 0;                               // writes made here, for the runs' stamps
  std::vector<sqlite3_stmt*> fetches, others;
  std::map<uint64_t, sqlite3_stmt*> updates;  // by the set of keys the update changes
  sqlite3_stmt* ins = nullptr;
  sqlite3_stmt* del = nullptr;

  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { finalize(); }
  void finalize();
  int nkeys() const { return int(info.def.keys.size()); }
  bool dup(int k) const { return info.def.keys[k].dup; }
  std::string order(int k) const { return dup(k) ? keyColumn('o', k) : "0"; }
  // Its statements have room for each key (after its catalog row is read).
  void prepareRoom();
};

// Reads the records of fill into run (fill.limit at most, in its order): DONE, or the error.
int fillRun(sqlite3* db, File& f, int keyno, const KeyRun::Fill& fill, KeyRun& run);
// Record id with its key image on keyno: ROW, or DONE when there is none.
int fetchRow(sqlite3* db, File& f, int64_t id, int keyno, RecRow& row);
// Whether a record other than id has image key on key k: ROW or DONE.
int otherWithKey(sqlite3* db, File& f, int k, const std::string& key, int64_t id);
// A new record id: DONE when inserted.
int insertRow(sqlite3* db, File& f, int64_t id, std::string_view data, const RecKeys& keys);
// Record id at version ver gets data and, on the keys in mask, its new images; a changed key
// with duplicates puts it last among them (numbers after seq, which follows). DONE when the
// statement ran; changed says whether the record was there at that version.
int updateRow(sqlite3* db, File& f, uint64_t mask, int64_t id, int64_t ver, std::string_view data,
              const RecKeys& keys, int64_t& seq, int keyno, int64_t& o, bool& changed);
// Removes record id at version ver: DONE when the statement ran; changed as for updateRow.
int deleteRow(sqlite3* db, File& f, int64_t id, int64_t ver, bool& changed);
// Whether the record table has the columns the keys need: OK or an error.
int checkColumns(sqlite3* db, const File& f);

}  // namespace orv
