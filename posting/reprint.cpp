/*
 * Turns the journal's runs into list items and hands the chosen run to printJournalRun, starting
 * after sequence 0.
 */
#include "posting/reprint.h"

#include "base/pad.h"
#include "posting/journal.h"
#include "posting/recap.h"
#include "posting/recapout.h"

namespace orv {

std::string runListItem(const JournalRun& run) {
  // Without a backslash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  std::string where = run.output.substr(run.output.rfind('\\') + 1);
  std::string count = std::to_string(run.count);
  // The count is right-aligned in six columns: 42 gets four blanks before it.
  return runDateText(run.id) + " " + runTimeText(run.id) + "  " + PADR(run.id.station, 8) +
         std::string(count.size() < 6 ? 6 - count.size() : 0, ' ') + count +
         (run.count == 1 ? " TRANSACTION   " : " TRANSACTIONS  ") +
         where.substr(0, 20);
}

void REPRINT(PostBlock& blk, PostUi& ui, const CfgPeek& peek) {
  PostFiles pf(blk, ui, peek);
  Journal jrn(pf);
  untilEndRun([&] {
    jrn.open();
    std::vector<JournalRun> runs = jrn.runs();
    std::vector<std::string> items;
    for (const JournalRun& r : runs) items.push_back(runListItem(r));
    // The choice counts from 1 in the order of runs, so item 1 is runs[0]; 0 or less prints
    // nothing.
    int chosen = ui.chooseRun(items);
    if (chosen > 0) {
      printJournalRun(blk, ui, jrn, runs[static_cast<size_t>(chosen - 1)], 0,
                      std::string(kRecapTitle) + " - REPRINT");
    }
    jrn.close();
  });
}

}  // namespace orv
