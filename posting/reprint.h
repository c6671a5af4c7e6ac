// "Reprint a posting recap" of the menu program: the runs of the posting journal, newest first;
// the one chosen is written again from its entries through the output selection, with
// "REPRINT" in its title line.
#pragma once
#include "postdata/postblock.h"
#include "posting/journal.h"
#include "posting/postui.h"

namespace orv {

// One reprint, from the list to the written output (or Esc).
void REPRINT(PostBlock& blk, PostUi& ui, const CfgPeek& peek);

// A run as the list shows it.
std::string runListItem(const JournalRun& run);

}  // namespace orv
