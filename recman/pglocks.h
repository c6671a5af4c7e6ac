// Record locks and claims of the PostgreSQL backend, as session advisory locks keyed by the
// file's id and the record id's low 32 bits: they end with the session. A transaction claims a
// file with a lock of its own on the record number no record has, which the server lets go
// with the transaction's end; a record let go inside a transaction on a claimed file is held
// on to its end.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "recman/btcodes.h"
#include "recman/pgsession.h"

namespace orv {

class PgLocks {
 public:
  explicit PgLocks(const PgSession& s) : s_(s) {}

  // Takes the lock of record id of file (84 when another session holds it). then, when
  // given, is sent in the same trip after the lock, its result in thenResult.
  Status lock(uint32_t file, int64_t id, const PgStmt* then, PgResult* thenResult);
  // Lets the lock go, or keeps it to the transaction's end on a claimed file.
  void unlock(uint32_t file, int64_t id, bool inTxn);
  bool locked(uint32_t file, int64_t id) const;
  // Whether another session holds the record (false when that cannot be asked: the write that
  // follows meets the failure itself).
  bool lockedElsewhere(uint32_t file, int64_t id, bool inTxn) const;
  // Claims the file for the transaction under way (once); 85 when another station's has.
  Status claim(uint32_t file);
  // Whether another station's transaction has claimed the file.
  bool claimedElsewhere(uint32_t file, bool inTxn) const {
    return lockedElsewhere(file, ClaimMark, inTxn);
  }
  // The ids of records of file this session holds, as an array literal of PostgreSQL.
  std::string heldIds(uint32_t file) const;

  // A locked read's seek took (got) or was refused the lock of the record id it found, for the
  // lock call on it that follows: takeAhead gives whether it was got (and holds it then) when
  // (h, id) is that record, else nullopt; dropAhead lets a lock not asked for go.
  void tookAhead(int h, int64_t id, uint32_t file, bool got) {
    ahead_ = {h, id, key(file, id), got};
  }
  std::optional<bool> takeAhead(int h, int64_t id);
  void dropAhead();
  // A read sent ahead of its call took the lock of record id of file: held to the
  // transaction's end, unless the lock call on it comes and takes it.
  void tookFor(uint32_t file, int64_t id) { kept_.insert(key(file, id)); }

  // At the commit: the statement that lets the locks kept to the transaction go, sent in the
  // commit's trip (none when there are none); they are no longer held then.
  std::optional<PgStmt> releaseKeptStmt();
  // At the transaction's end (after its commit or rollback): the locks kept to it go (with the
  // session, when it went), and its claims went with it.
  void endTransaction(bool sessionGone);
  // On a new session for one gone: the locks held are taken again, those another station took
  // meanwhile stay with it (a write of that record gives 84).
  void retake();
  // On a new session: the lock a seek took went with the old one.
  void forgetAhead() { ahead_ = Ahead(); }

 private:
  using Key = std::pair<int64_t, int64_t>;
  // The lock that claims a file for a transaction not yet ended (record ids stay below).
  static constexpr int64_t ClaimMark = 0xffffffff;
  static Key key(uint32_t file, int64_t id) {
    return {int64_t(file), int64_t(int32_t(uint32_t(id)))};
  }
  void unlockKey(Key k);
  void releaseKept();

  const PgSession& s_;
  std::set<Key> held_;
  std::set<Key> kept_;       // locks let go, held to the transaction's end
  std::vector<Key> claims_;  // of the transaction under way
  // Files this transaction has claimed: whether another session held a record of one then.
  mutable std::map<int64_t, bool> othersOnClaimed_;
  struct Ahead {
    int h = -1;
    int64_t id = 0;
    Key k{};
    bool got = false;
  };
  Ahead ahead_;
};

}  // namespace orv
