// The posting journal "IVJCJRNL": a run record for every posting run (sequence 0: when and on
// which station it ran, the recap's heading and output, how many of its lines reached that
// output) and an entry for every transaction it posted or refused, written in the same
// transaction as the posting itself. The recap is written from the entries, and a recap that
// lost lines is completed, or reprinted, from them.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "postdata/journal_records.h"
#include "posting/postfile.h"

namespace orv {

// How long a check that this process holds a run lets it write the run's lines. A station that
// takes over the run of one whose server session went waits twice as long before it looks at
// what reached that one's recap: a line written on an earlier check is there by then.
constexpr int kHoldMillis = 500;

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
  // Writes the run record again (listed, complete) if this process still holds the run (its
  // claim is the record's): inside the posting's transaction when one is open, Ok, a status
  // handed back as add's, or 4 when the run is another process's now (nothing written); else
  // in a transaction of its own (which takes its turn with other stations), Ok or 4.
  Status mark(const JournalRun& run);
  // Makes an ended run (from unfinished()) this process's: its record, read again, gets this
  // process's claim in a transaction of its own, and run becomes that record (count kept).
  void take(JournalRun& run);
  // How many entries the run has.
  int count(const RunId& id);
  // Removes the record of a run that posted nothing.
  void drop(const RunId& id);
  // Whether this process may write run's lines now: it found that it holds the run less than
  // kHoldMillis ago, or finds so now (stillOurs).
  bool mayWrite(const JournalRun& run);
  // Notes that this process held run id at when (a check made in a transaction that committed).
  void held(const RunId& id, std::chrono::steady_clock::time_point when);
  // This process's claim, unlike any other process's on any station.
  static const std::string& ownClaim();

 private:
  Status read(Op op, const RunId& id, int seq);
  // Whether this process still holds run as its own: its lock (a session's, which a lost
  // session loses) and the claim written in the run's record, which another station that took
  // the run over has replaced.
  bool stillOurs(const JournalRun& run);
  PostFiles& pf_;
  RunId heldRun_;  // the run last found held, and when
  std::chrono::steady_clock::time_point heldAt_;
};

}  // namespace orv
