// The posting program's file slots and its record-manager wrapper: every call goes through
// BTCALL, which waits out locks, reports conflicts and ends the run on a fatal status.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "posting/postblock.h"
#include "posting/postui.h"

namespace orv {

// Thrown to leave the run through ENDRUN (Esc at a lock prompt, a fatal status).
struct EndRun {};
// Thrown when the record-manager server is gone: the program ends without a next program.
struct ServerGone {};
// Thrown inside a transaction when the user retries a lock: the transaction has been rolled
// back and starts again.
struct RestartGroup {};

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
  int BTCALL(int F, int OP, std::string& KEY, int KEYNO);
  // As BTCALL, but a locked record or busy file comes back at once as 84 or 85.
  int BTTRY(int F, int OP, std::string& KEY, int KEYNO);

  // Begin (exclusive: every open file's write lock at once), End and Abort a transaction. The
  // record manager lets a station that waits to begin in before one that has just committed.
  void BEGIN();
  void COMMIT();
  void ROLLBACK();
  bool inTransaction() const { return inTrans_; }

  PostBlock& blk() { return blk_; }
  PostUi& ui() { return ui_; }

 private:
  int call(int F, int OP, std::string& KEY, int KEYNO, bool wait);
  [[noreturn]] void fatal(int F, int OP, int KEYNO, const std::string& KEY, int STAT);

  PostBlock& blk_;
  PostUi& ui_;
  CfgPeek peek_;
  bool painted_ = false;
  bool inTrans_ = false;
};

// A pause of n loop steps of 100 microseconds each.
void stepPause(int n);

}  // namespace orv
