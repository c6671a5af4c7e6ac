// The records of the posting journal "IVJCJRNL": a run record for every posting run (sequence
// 0: when and on which station it ran, the recap's heading and output, how many of its lines
// reached that output) and an entry for every transaction it posted or refused.
#pragma once
#include <string>
#include <string_view>

#include "recman/recdef.h"

namespace orv {

constexpr size_t kJrnLen = 347;
// Where the journal record's fields start, and the sizes of its texts.
namespace jrnfield {
constexpr size_t kDate = 0, kTime = 8, kStation = 16, kSeq = 24, kState = 28, kStatus = 29,
                 kAmount = 31, kTxn = 39, kLine = 145, kListed = 277, kDevice = 281, kOutput = 283;
constexpr size_t kIdLen = 8, kTxnLen = 106, kLineLen = 132, kOutputLen = 64, kClaimLen = 16;
}  // namespace jrnfield
constexpr int kJournalSlot = 20;

struct RunId {
  std::string date, time, station;  // YYYYMMDD, HHMMSScc (hundredths), station name
  bool operator==(const RunId&) const = default;
};
// The stamp (YYYYMMDDHHMMSScc) seconds before date and time.
std::string stampBefore(const std::string& date, const std::string& time, int seconds);
// "MM/DD/YY" and "HH:MM:SS" of a run.
std::string runDateText(const RunId& id);
std::string runTimeText(const RunId& id);

struct JournalRun {
  RunId id;
  bool complete = false;  // every line on its recap, the run ended
  int listed = 0;         // entries whose lines reached the output, in sequence order
  int device = 0;         // 1 printer, 2 screen, 3 disk, 4 worksheet
  std::string output;     // the printer's name or the DOS path of the file
  int from = 0;           // the entry after which the output's lines begin (a continuation)
  std::string claim;      // the process that holds the run (its lines are its to write)
  std::string heading;    // the recap's heading line
  int count = 0;          // entries (found, not stored)
};

struct JournalEntry {
  int seq = 0;
  bool posted = true;  // false: refused and left pending
  int status = 0;      // what refused it
  double amount = 0;
  std::string txn;   // the "IVJC" record as it was
  std::string line;  // its recap detail line
};

// The journal file's record length and keys: key 0 run and sequence, key 1 the state and run
// (open runs first found by it).
RecDef journalDef();

std::string runRecord(const JournalRun& r);
JournalRun readRunRecord(std::string_view rec);
std::string entryRecord(const RunId& id, const JournalEntry& e);
JournalEntry readEntry(std::string_view rec);

namespace jrnfield {
// The run of a journal record, and key 0 of a run's record of sequence seq.
RunId idOf(std::string_view rec);
std::string key0(const RunId& id, int seq);
}  // namespace jrnfield

}  // namespace orv
