// What the posting run needs of the screen and keyboard. The program binds it to the run-time's
// standard screens; tests bind it to a script.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "posting/postblock.h"

namespace orv {

// The recap's output channel as PINIT opened it.
struct RecapOutput {
  int DEVICE = 0, PITCH = 0, LPP = 0, PGLEN = 0;
  int printer = 0;
  std::function<void(std::string_view)> write;
  std::function<void()> close;
};

// What the fatal display shows of a failed call.
struct FatalCall {
  int slot = 0, op = 0, keyno = 0, status = 0;
  std::string key, name, text;
};

class PostUi {
 public:
  virtual ~PostUi() = default;
  // "OPENING FILE:" status line (the first call paints the standard screen).
  virtual void openingFile(std::string_view name) = 0;
  // The "LOCK ACTIVE" prompt: true for Enter (retry), false for Esc.
  virtual bool lockActive() = 0;
  virtual void updateConflict() = 0;
  // "Server no longer active" until Esc.
  virtual void serverGone() = 0;
  virtual void fatal(const FatalCall& call) = 0;
  // A run-time error: the error display; the run ends afterwards.
  virtual void runError(std::string_view what) = 0;
  // "NO TRANSACTIONS TO PROCESS" until Esc.
  virtual void noTransactions() = 0;
  // The output selection; nullopt when the user leaves it with Esc.
  virtual std::optional<RecapOutput> chooseOutput(PostBlock& blk) = 0;
  // "PROCESSING ITEM: " and the item being posted.
  virtual void processing() = 0;
  virtual void showItem(std::string_view item) = 0;
  // The status line when a recap page starts ("<Esc> = Abort print").
  virtual void pageStatus() = 0;
  // Esc typed during the run, without waiting.
  virtual bool escPending() = 0;
  // "Abort Print? (Y/N) ": true for Y.
  virtual bool confirmAbort() = 0;
  // The closing message at row 25 ("RETURNING TO MENU").
  virtual void ending(std::string_view message) = 0;
  // The date on recap header line 2.
  virtual std::string today() = 0;
  // The pause between lock retries: n loop steps of 100 microseconds.
  virtual void pause(int steps) = 0;
};

}  // namespace orv
