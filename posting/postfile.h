// The posting program's file slots and its record-manager wrapper: every call goes through
// BTCALL, which waits out locks, reports conflicts and ends the run on a fatal status.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "postdata/postblock.h"
#include "posting/postui.h"
#include "recman/btcodes.h"

namespace orv {

// The posting's one exception: a call that the run cannot go on from (a fatal status once
// shown, Esc at the lock prompt, the server gone) ends the run from wherever it was made, as
// ENDRUN does. Any record-manager call of any step may end the run so; passing that up through
// every step would bury the steps. Only untilEndRun catches it.
struct EndRun {};

// Runs steps up to their end, or up to a call that ends the run; the caller's next statement is
// then the end of the run.
void untilEndRun(const std::function<void()>& steps);

class PostFiles {
 public:
  PostFiles(PostBlock& blk, PostUi& ui, CfgPeek peek)
      : blk_(blk), ui_(ui), peek_(std::move(peek)) {}
  PostFiles(const PostFiles&) = delete;
  PostFiles& operator=(const PostFiles&) = delete;

  void OPENSLOT(int F);
  void CLOSESLOT(int F);
  void SLOTDIR(int F);
  // Opens again a slot that the menu program left open: record-manager files do not outlive
  // the program that opened them here.
  void REOPEN(int F);
  // One call on slot F; returns STAT in {0, 4, 5, 8, 9, 10}, or 3 after Close or Unlock. In a
  // transaction begun to hand back, a record still locked after the retries (84, 85) and an
  // update conflict (80) come back too, unasked (handedBack).
  Status BTCALL(int F, OpCode OP, std::string& KEY, int KEYNO);
  // As BTCALL, but a locked record, a busy file or a record no longer there comes back at once
  // as 84, 85 or 43.
  Status BTTRY(int F, OpCode OP, std::string& KEY, int KEYNO);
  // Says that the locked read OP of slot F with KEY (key number 0) comes later in the
  // transaction, so that the record manager may send it with the reads before it.
  void AHEAD(int F, OpCode OP, std::string KEY);
  // A status that a transaction begun to hand back gives to its caller instead of asking.
  static bool handedBack(Status STAT) {
    return STAT == Status::RecordLocked || STAT == Status::FileLocked || STAT == Status::Conflict;
  }

  // Begin (exclusive: every open file's write lock at once), End and Abort a transaction. The
  // record manager lets a station that waits to begin in before one that has just committed.
  // Never keep other stations out while the user decides: inside the transaction a record still
  // locked or a conflict comes back to the caller (handBack), which rolls back first, or ends
  // the run through the fatal display.
  void BEGIN(bool handBack = false);
  void COMMIT();
  void ROLLBACK();
  bool inTransaction() const { return inTrans_; }
  // The record-manager server has gone: the program ends without a next program.
  bool serverGone() const { return serverGone_; }

  // The fatal display for a status the caller cannot go on from; ends the run.
  [[noreturn]] void fatalStatus(int F, OpCode OP, Status STAT) { fatal(F, OP, 0, "", STAT); }

  PostBlock& blk() { return blk_; }
  const CfgPeek& peek() const { return peek_; }
  PostUi& ui() { return ui_; }

 private:
  Status call(int F, OpCode OP, std::string& KEY, int KEYNO, bool wait);
  [[noreturn]] void fatal(int F, OpCode OP, int KEYNO, const std::string& KEY, Status STAT);

  PostBlock& blk_;
  PostUi& ui_;
  CfgPeek peek_;
  bool painted_ = false;
  bool inTrans_ = false, handBack_ = false;
  bool serverGone_ = false;
};

}  // namespace orv
