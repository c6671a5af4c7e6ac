/*
 * Moves finished recap text to an output channel and closes it. printJournalRun rebuilds a run's
 * recap from its journal entries, then passes it through writeRecap and closeRecap; the run is
 * marked as written only when both succeed.
 */
#include "posting/recapout.h"

#include "posting/recap.h"

namespace orv {

bool writeRecap(PostUi& ui, RecapOutput& out, std::string_view text, size_t& written,
                const StillOurs& ours, const std::function<void()>& asking) {
  written = 0;
  while (written < text.size()) {
    // Asked right before each write: the lines may have become another station's meanwhile.
    if (ours && !ours()) return false;
    // A write may take only part of the text. If 200 of 500 bytes went out, the next attempt
    // starts at byte 200, so nothing is printed twice.
    written += out.channel->write(text.substr(written));
    if (written == text.size()) break;
    if (asking) asking();
    if (!ui.outputFailed(out.channel->errorNumber(), out.channel->error())) return false;
    out.channel->retry();
  }
  return true;
}

// The channel is dropped even when closing fails, so a second call finds none and returns true. A
// failed close is shown but not tried again.
bool closeRecap(PostUi& ui, RecapOutput& out) {
  if (!out.channel) return true;
  bool ok = out.channel->close() == 0;
  if (!ok) ui.outputFailed(out.channel->errorNumber(), out.channel->error());
  out.channel.reset();
  return ok;
}

bool printJournalRun(PostBlock& blk, PostUi& ui, Journal& jrn, const JournalRun& run, int from,
                     std::string_view title, const RecapMarks& marks) {
  std::vector<JournalEntry> entries = jrn.entries(run.id);
  std::optional<RecapOutput> out = ui.chooseOutput(blk);
  if (!out) return false;
  if (marks.chosen) marks.chosen(*out);
  // The whole recap is collected here first, because writeRecap resumes by byte offset.
  std::string text;
  Recap recap(
      blk, [&](std::string_view s) { text += s; }, nullptr, runDateText(run.id));
  recap.title = std::string(title);
  recap.heading = run.heading;
  recap.DEVICE = out->DEVICE, recap.LPP = out->LPP, recap.PGLEN = out->PGLEN;
  recap.RECAPHDR();
  for (const JournalEntry& e : entries)
    if (e.seq > from) recap.RECAPENTRY(e);
  recap.RECAPEND();
  size_t written = 0;
  bool ok = writeRecap(ui, *out, text, written, marks.ours) && closeRecap(ui, *out);
  if (ok && marks.written) marks.written();
  if (ok && out->DEVICE >= 2) ui.showReport(blk.STATMSG[0]);
  return ok;
}

}  // namespace orv
