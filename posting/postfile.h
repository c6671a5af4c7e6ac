// The posting program's file slots and its record-manager wrapper: every call goes through
// BTCALL, which waits out locks, reports conflicts and ends the run on a fatal status.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "posting/postblock.h"
#include "posting/postui.h"
#include "recman/btcodes.h"

namespace orv {

// Thrown to leave the run through ENDRUN (Esc at a lock prompt, a fatal status).
struct EndRun {};
// Thrown when the record-manager server is gone: the program ends without a next program.
struct ServerGone {};
// Thrown inside a transaction when a call needs the user (a record still locked after the
// retries, an update conflict) or refuses the transaction under way (a status handed back): the
// run rolls the transaction under way back before anything is asked.
struct Interrupted {
  enum Why { Locked, Conflict, Refused } why;
  int slot = 0;
  OpCode op = Op::Open;
  Status status = Status::Ok;
};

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
  // One call on slot F; returns STAT in {0, 4, 5, 8, 9, 10}, or 3 after Close or Unlock.
  Status BTCALL(int F, OpCode OP, std::string& KEY, int KEYNO);
  // As BTCALL, but a locked record, a busy file or a record no longer there comes back at once
  // as 84, 85 or 43.
  Status BTTRY(int F, OpCode OP, std::string& KEY, int KEYNO);

  // Begin (exclusive: every open file's write lock at once), End and Abort a transaction. The
  // record manager lets a station that waits to begin in before one that has just committed.
  void BEGIN();
  void COMMIT();
  void ROLLBACK();
  bool inTransaction() const { return inTrans_; }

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
  bool inTrans_ = false;
};

// A pause of n loop steps of 100 microseconds each.
void stepPause(int n);

}  // namespace orv
