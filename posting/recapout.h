// The recap's writes to its output, and recaps written from the journal: the lines a run did
// not get onto its output, or a whole run again. A write that fails shows what failed and is
// tried again on Enter.
#pragma once
#include <functional>
#include <string_view>

#include "posting/journal.h"
#include "posting/postui.h"

namespace orv {

// Whether the lines still belong to the writer, asked right before each write (a failed one
// is tried again after the user's answer, which may come much later).
using StillOurs = std::function<bool()>;

// Writes text to the output; false when the user gave up on a failed write (Esc), or when the
// lines were no longer ours to write when a write was to begin. asking runs
// before the user is asked. written gets the bytes that reached the output.
bool writeRecap(PostUi& ui, RecapOutput& out, std::string_view text, size_t& written,
                const StillOurs& ours = {}, const std::function<void()>& asking = {});

// Closes the output; a failure is shown. False when not everything reached its place.
bool closeRecap(PostUi& ui, RecapOutput& out);

// What the journal is told while a run's lines are written again: the output chosen (before
// anything is written to it) and that every line reached it (before it is shown).
struct RecapMarks {
  std::function<void(const RecapOutput&)> chosen;
  std::function<void()> written;
  StillOurs ours;
};

// The entries of run after sequence from as a recap with title, through an output the user
// chooses; screen and disk files are shown afterwards. False when the user left the output
// selection or gave up on a failed write.
bool printJournalRun(PostBlock& blk, PostUi& ui, Journal& jrn, const JournalRun& run, int from,
                     std::string_view title, const RecapMarks& marks = {});

}  // namespace orv
