// The recap's writes to its output, and recaps written from the journal: the lines a run did
// not get onto its output, or a whole run again. A write that fails shows what failed and is
// tried again on Enter.
#pragma once
#include <string_view>

#include "posting/journal.h"
#include "posting/postui.h"

namespace orv {

// Writes text to the output; false when the user gave up on a failed write (Esc). written
// gets the bytes that reached the output.
bool writeRecap(PostUi& ui, RecapOutput& out, std::string_view text, size_t& written);

// Closes the output; a failure is shown. False when not everything reached its place.
bool closeRecap(PostUi& ui, RecapOutput& out);

// The entries of run after sequence from as a recap with title, through an output the user
// chooses; screen and disk files are shown afterwards. False when the user left the output
// selection or gave up on a failed write.
bool printJournalRun(PostBlock& blk, PostUi& ui, Journal& jrn, const JournalRun& run, int from,
                     std::string_view title);

}  // namespace orv
