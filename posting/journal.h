// The posting journal "IVJCJRNL": a run record for every posting run (sequence 0: when and on
// which station it ran, the recap's heading and output, how many of its lines reached that
// output) and an entry for every transaction it posted or refused, written in the same
// transaction as the posting itself. The recap is written from the entries, and a recap that
// lost lines is completed, or reprinted, from them.
#pragma once
#include <string>
#include <vector>

#include "postdata/journal_records.h"
#include "posting/postfile.h"

namespace orv {

// The journal file in its slot, through the posting's record-manager wrapper.
class Journal {
 public:
  explicit Journal(PostFiles& pf) : pf_(pf) {}
  void open();
  void close();
  // Runs whose lines are not all on their recap and that no station is running any more;
  // each stays locked by this process until release().
  std::vector<JournalRun> unfinished();
  void release();
  // Every run, newest first.
  std::vector<JournalRun> runs();
  std::vector<JournalEntry> entries(const RunId& id);
  // Adds the run record of a new run (its time moved on by hundredths while taken) and keeps
  // it locked while the run lasts, so other stations leave its recap to it.
  void begin(JournalRun& run);
  // An entry of the run, inside the posting's transaction; Ok, or the status handed back that
  // stops the transaction (PostFiles::handedBack).
  Status add(const RunId& id, const JournalEntry& e);
  // Writes the run record again (listed, complete): inside the posting's transaction when one
  // is open, Ok or a status handed back as add's; else in a transaction of its own (which takes
  // its turn with other stations), Ok.
  Status mark(const JournalRun& run);
  // Makes an ended run (from unfinished()) this process's: its record gets this process's
  // claim, in a transaction of its own.
  void take(JournalRun& run);
  // Removes the record of a run that posted nothing.
  void drop(const RunId& id);
  // Whether this process still holds run as its own: its lock (a session's, which a lost
  // session loses) and the claim written in the run's record, which another station that took
  // the run over has replaced; asked before recap lines are written.
  bool stillOurs(const JournalRun& run);
  // This process's claim, unlike any other process's on any station.
  static const std::string& ownClaim();

 private:
  Status read(Op op, const RunId& id, int seq);
  Status write(const JournalRun& run, bool taking);
  PostFiles& pf_;
};

}  // namespace orv
