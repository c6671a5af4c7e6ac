// The storage under the record manager: files of fixed-length records ordered by key images,
// record locks between processes, and transactions over several files. The record manager's
// positions, buffers and lock rules sit above it, so another database can take its place.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recman/btcodes.h"
#include "recman/outcome.h"
#include "recman/recdef.h"

namespace orv {

// One record as a read finds it: id (its position), version, image, and its key image and
// order within duplicates on the key path read.
struct RecRow {
  int64_t id = 0;
  int64_t ver = 0;
  std::string data;
  std::string k;
  int64_t o = 0;
};

enum class Seek { Equal, Greater, GreaterOrEqual, Less, LessOrEqual, First, Last, Next, Previous };

struct RecFileInfo {
  RecDef def;
  std::string ownerSalt, ownerHash;  // empty when the file has no owner name
  int ownerLevel = 0;                // 1 and 3: reading allowed without the name
};

// Key images of one record, one per key (nullopt: a null key).
using RecKeys = std::vector<std::optional<std::string>>;

// Every call returns Ok or a record manager status.
class RecStore {
 public:
  virtual ~RecStore() = default;
  // A new file at host path; replace = overwrite one that exists (else 59).
  virtual Status create(const std::string& path, const RecDef& def, bool replace) = 0;
  // Opens the file at host path, sharing it with other opens of the same file in this process.
  virtual Status open(const std::string& path, int& handle) = 0;
  virtual const RecFileInfo& info(int handle) const = 0;
  virtual void close(int handle) = 0;

  // The record found by how on key keyno from (k, o); 4 or 9 when none.
  virtual Status seek(int h, int keyno, Seek how, std::string_view k, int64_t o, RecRow& row) = 0;
  // A locked read's seek: a store may take the lock of the record found in the same trip, for
  // the lock call on it that follows at once.
  virtual Status seekForLock(int h, int keyno, Seek how, std::string_view k, int64_t o,
                             RecRow& row) {
    return seek(h, keyno, how, k, o, row);
  }
  // A locked read's seek (as seekForLock's) that the transaction under way will make: a store may
  // send it with its next trip and answer the seekForLock from that, taking the lock it took
  // then to the transaction's end unless the lock call comes. Nothing is said either way.
  virtual void readAhead(int h, int keyno, Seek how, std::string_view k, int64_t o) {
    (void)h, (void)keyno, (void)how, (void)k, (void)o;
  }
  // Record id, with its key image on keyno; 43 when there is none.
  virtual Status fetch(int h, int64_t id, int keyno, RecRow& row) = 0;
  // Adds a record; row gets id, version and (k, o) on keyno. 5 on a duplicate.
  virtual Status insert(int h, std::string_view data, const RecKeys& keys, int keyno,
                        RecRow& row) = 0;
  // Replaces record id if it still has version ver (80 otherwise, 10 when a key that may not
  // change would change); before is the record as read at that version, and o its order on
  // keyno when known (else -1). A changed key puts the record last among its duplicates.
  virtual Status update(int h, int64_t id, int64_t ver, std::string_view before, int64_t o,
                        std::string_view data, const RecKeys& keys, int keyno, RecRow& row) = 0;
  // Removes record id if it still has version ver (80 otherwise); before as for update.
  virtual Status remove(int h, int64_t id, int64_t ver, std::string_view before) = 0;
  // Record count and each key's count of distinct values.
  virtual Status count(int h, uint32_t& records, std::vector<uint32_t>& unique) = 0;
  // Stores the owner name's salt and digest (empty: no owner name).
  virtual Status setOwner(int h, const std::string& salt, const std::string& hash, int level) = 0;

  // Record locks between processes (84 when another process holds the record).
  virtual Status lock(int h, int64_t id) = 0;
  virtual void unlock(int h, int64_t id) = 0;
  virtual bool locked(int h, int64_t id) const = 0;
  virtual bool lockedElsewhere(int h, int64_t id) const = 0;
  // Stations take turns with files that a transaction changes. Inside a transaction, file h
  // is claimed before its records change and stays claimed until the transaction ends (85
  // when another station's transaction holds it); the store gives its claims back itself.
  virtual Status claim(int h) = 0;
  // Ok when no other station's transaction has claimed file h (what it changed may yet be
  // rolled back), after waiting a while for that when wait is set; else 85.
  virtual Status awaitClaims(int h, bool wait) = 0;

  // exclusive: the write locks of every open file are taken at once (85 when busy). A station
  // that has just ended a transaction lets one that waits to begin go first; a refused Begin
  // keeps the station shown as waiting until its next call on the store.
  virtual Status begin(bool exclusive) = 0;
  virtual Status commit() = 0;
  virtual Status rollback() = 0;
  // In a forked child: drop everything without touching what the parent holds.
  virtual void abandon() = 0;
  // While held, reads without a lock made outside a transaction may all come from one
  // snapshot, begun at the first of them and ended by any other call (a store that sees others'
  // commits at no cost reads as ever); false ends the snapshot at once.
  virtual void holdReads(bool hold) { (void)hold; }
};

// Record files in SQLite: the record files of a directory are tables of that directory's one
// database, all reached through one connection of the process whose main database is the
// station's file at mainPath (created when missing), so that a transaction over several
// directories commits whole. Null when that file cannot be opened.
std::unique_ptr<RecStore> sqliteStore(const std::string& mainPath);

// Sees every SQL statement the SQLite stores of this process run, in order: began with the text
// it was prepared from and that text with its bound values in place (as SQLite expands it), row
// at each step that gave a row, ended at the step that ran it to its end (done) or at its reset
// before. A benchmark replays the posting's statements through it.
class StatementWatcher {
 public:
  virtual ~StatementWatcher() = default;
  virtual void began(const void* statement, const char* sql, const char* expanded) = 0;
  virtual void row(const void* statement) = 0;
  virtual void ended(const void* statement, bool done) = 0;
};
// Sets the watcher (nullptr: none, as at start) on the stores open and those opened after; it
// must live while it is set. Without one the statements run untraced.
void watchStatements(StatementWatcher* watcher);

// Record files in PostgreSQL: a catalog table of the record files (by directory and name) and
// per file a table of records with an index per key on its ordered image, the same images as
// the SQLite backend's; record locks are session advisory locks, so they end with the session.
// The store on a connection to url (a libpq connection string); null when there is none, with
// why (status 91 and the server's reason for a refused connection).
std::unique_ptr<RecStore> pgStore(const std::string& url, Outcome& why);

}  // namespace orv
