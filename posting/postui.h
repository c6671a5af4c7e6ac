// What the posting run needs of the screen and keyboard. The program binds it to the run-time's
// standard screens; tests bind it to a script.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_select.h"
#include "postdata/postblock.h"

namespace orv {

// The recap's output channel as PINIT opened it.
struct RecapOutput {
  int DEVICE = 0, PITCH = 0, LPP = 0, PGLEN = 0;
  int printer = 0;
  std::string name;  // the printer's name or the DOS path of the file
  std::shared_ptr<ReportChannel> channel;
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
  // The run-time error display for an output that failed (number 57 printer, 61 disk full,
  // 57 other file errors) with what failed: true for Enter (write again), false for Esc.
  virtual bool outputFailed(int number, std::string_view why) = 0;
  // "N posted transactions of the run of DATE TIME on station S are not on its recap": true
  // when the user wants them printed now.
  virtual bool unlisted(int n, std::string_view date, std::string_view time,
                        std::string_view station) = 0;
  // The runs of the journal to reprint: the one chosen (from 1), 0 for Esc.
  virtual int chooseRun(const std::vector<std::string>& runs) = 0;
  // Shows a report file after it was written (the command "RPSHOW " + path).
  virtual void showReport(std::string_view command) = 0;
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
  // The run's date and time: YYYYMMDD and HHMMSScc (hundredths).
  virtual std::pair<std::string, std::string> now() = 0;
  // Puts on the terminal what has been drawn (before a call that may wait).
  virtual void show() = 0;
  // A call has waited more than a second for a record or file of another station: says so
  // until waited() puts the screen back.
  virtual void waiting(std::string_view file) = 0;
  virtual void waited() = 0;
  // The terminal has gone, or the program was told to stop (hangup, SIGTERM): the run ends at
  // the next transaction boundary.
  virtual bool stopping() = 0;
  // The pause between lock retries: n loop steps of 100 microseconds.
  virtual void pause(int steps) = 0;
};

}  // namespace orv
