/*
 * Draws the posting run's messages into the in-memory screen image that screen() returns, and
 * reads the operator's answers to them. The prompts share a pattern: paint the text, drop keys
 * typed ahead, then block until an accepted key arrives. Those that interrupt a run in progress
 * copy the image first and put it back when the run carries on. Losing the terminal is remembered
 * in lost_, which nothing here resets; from then on show() does nothing, a failed output is given
 * up without asking, and stopping() reports true.
 */
#include "posting/postscreen.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "base/pad.h"
#include "base/text.h"
#include "posting/key_wait.h"
#include "posting/postfile.h"
#include "recman/btrv.h"
#include "runtime/display.h"
#include "runtime/keyboard.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/stdscreen.h"
#include "runtime/system.h"
#include "runtime/terminal.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

// Text broken between words into lines that fit the screen, centred from row on down.
void centredLines(std::string_view text, int row) {
  // A line of 40 characters starts at column 21, and a full one of 78 at column 2.
  for (const std::string& l : wrapWords(text, 78))
    SCREENMSG(kPostTitle, l, row++, int(80 - l.size()) / 2 + 1);
}

}  // namespace

// Any other key is ignored and the wait starts again. An empty b means that only a is accepted;
// without the b.empty() test, a key read as an empty string would match it.
std::string PostScreen::waitFor(std::string_view a, std::string_view b) {
  for (;;) {
    ABMAC();
    const std::string k = WAITKEY().bytes();
    if (k == a || (!b.empty() && k == b)) return k;
  }
}

void PostScreen::openingFile(std::string_view name) {
  // Only the first file opened paints the title screen; later calls rewrite just the status line.
  if (!painted_) {
    painted_ = true;
    SCREENMSG(kPostTitle, "");
    PROMPTLN(2);
  }
  CURSOR(25, 1);
  COLORS(blk_.NORMBG, blk_.NORMFG);
  PROWOUT("OPENING FILE:", 1);
  COLORS(blk_.NORMFG, blk_.NORMBG);
  // The eight blanks wipe the tail of the previous name, as long as it was at most eight
  // characters longer than this one.
  PROWOUT(" " + std::string(name) + std::string(8, ' '), 1);
}

bool PostScreen::lockActive() {
  // The line as it stood comes back on Enter: the run goes on, and should not say it is locked.
  const ScreenState before = screen();
  const HelpTopic help(topic::RecordInUse);
  KEYFLUSH();
  PROMPTLN(0, "LOCK ACTIVE                                 <Enter>=Retry,   <Esc>=Abort/Exit");
  // On Esc the prompt stays on the screen, since the caller is leaving; only a retry restores the
  // old image.
  if (waitFor(blk_.ENTERKEY, blk_.ESCKEY) == blk_.ESCKEY) return false;
  screen() = before;
  return true;
}

void PostScreen::updateConflict() {
  const ScreenState before = screen();
  KEYFLUSH();
  PROMPTLN(0, "UPDATE CONFLICT - Must Re-Inquire & Update                   <Enter>=Continue");
  waitFor(blk_.ENTERKEY);
  screen() = before;
}

void PostScreen::serverGone() {
  SCREENMSG(kPostTitle, "Server no longer active");
  // One that never started says what the server refused.
  centredLines(storeStart().message(), 14);
  PROMPTLN(0, "<Esc>=Return to Dos");
  KEYFLUSH();
  waitFor(blk_.ESCKEY);
}

void PostScreen::fatal(const FatalCall& c) {
  BTERRSHOW({c.slot, c.op, c.keyno, c.key, c.name, kPostTitle, c.text, c.status});
}

void PostScreen::runError(std::string_view) {
  ERRSHOW(51, 0, kPostTitle);  // an internal error: nothing to try again
}

void PostScreen::noTransactions() {
  SCREENMSG(kPostTitle, "NO TRANSACTIONS TO PROCESS");
  PROMPTLN(0, "<Esc> = Return to Menu");
  KEYFLUSH();
  waitFor(blk_.ESCKEY);
}

std::optional<RecapOutput> PostScreen::chooseOutput(PostBlock& blk) {
  OptionArray opts;
  std::string pitch = "W", saved;
  PinitResult p = PINIT(blk, kPostTitle, pitch, saved, opts);
  // Selection 0 means the operator left without choosing, so the caller gets no output and must
  // not start writing a recap.
  if (p.selection == 0) return std::nullopt;
  RecapOutput o;
  o.DEVICE = p.DEVICE, o.PITCH = p.PITCH, o.LPP = p.LPP, o.PGLEN = p.PGLEN, o.printer = p.printer;
  o.name = p.name;
  o.channel = std::move(p.channel);
  return o;
}

bool PostScreen::outputFailed(int number, std::string_view why) {
  // Nobody can answer once the terminal is gone, so this counts as Esc and a retry loop cannot go
  // on forever.
  if (lost_) return false;
  const HelpTopic help(topic::RecapWriteFailed);
  return ERRSHOW(number, 0, kPostTitle, why).bytes() == blk_.ENTERKEY;
}

bool PostScreen::unlisted(int n, std::string_view date, std::string_view time,
                          std::string_view station) {
  const HelpTopic help(topic::RecapUnlisted);
  const std::string text = std::to_string(n) + " posted transactions of the run of " +
                           std::string(date) + " " + std::string(time) + " on station " +
                           std::string(station) + " are not on its recap";
  SCREENMSG(kPostTitle, "");
  centredLines(text, 12);
  PROMPTLN(0, "<Enter>=Print them now   <Esc>=Later");
  KEYFLUSH();
  return waitFor(blk_.ENTERKEY, blk_.ESCKEY) == blk_.ENTERKEY;
}

int PostScreen::chooseRun(const std::vector<std::string>& runs) {
  // An empty list gives 0, the same result as Esc, so the caller needs no separate case for it.
  if (runs.empty()) {
    SCREENMSG(kPostTitle, "NO POSTING RUNS TO REPRINT");
    PROMPTLN(0, "<Esc> = Return to Menu");
    KEYFLUSH();
    waitFor(blk_.ESCKEY);
    return 0;
  }
  SCREENMSG(kPostTitle, "");
  // Codes 0x18 and 0x19 are the up and down arrows in the PC character set.
  PROMPTLN(0, "<" + std::string(1, '\x18') + "> <" + std::string(1, '\x19') +
                  ">=Move,   <Enter>=Reprint,   <Esc>=Return to Menu");
  std::string state;
  return BOUNCE(0, 0, 15, kMenuStyle, " REPRINT A POSTING RECAP ",
                Items(std::span<const std::string>(runs)), topic::Reprint, state, "");
}

void PostScreen::showReport(std::string_view command) {
  // An empty result means that the report was shown; otherwise the text returned is the reason,
  // and it is displayed.
  std::string why = RUNPROG(command);
  if (!why.empty()) ERRMSG(why + "~");
}

void PostScreen::processing() {
  // The item being posted is written at row 13, column 48: the message ends just before it.
  TITLESCR(kPostTitle);
  COLORS(15, 0);
  // The text is 17 characters long, so from column 31 it fills up to column 47. Moving or
  // rewording it means changing the column in showItem() too.
  SCREENMSG(kPostTitle, "PROCESSING ITEM: ", 13, 31);
  // The key help of the output selection no longer applies: the run offers its abort key.
  pageStatus();
}

void PostScreen::showItem(std::string_view item) {
  COLORS(15, 0);
  PRINTAT(13, 48, item);
}

void PostScreen::pageStatus() {
  PROMPTLN(2);
  COLORS(0, 7);
  PRINTAT(25, 1, "<Esc> = Abort print");
  COLORS(blk_.NORMFG, blk_.NORMBG);
  CURSOR(1, 1);
}

bool PostScreen::escPending() {
  // Other keys typed during the run mean nothing to it and are dropped.
  try {
    auto k = KEYPENDING();
    return k && k->bytes() == blk_.ESCKEY;
  } catch (const TerminalUnusable&) {
    // A lost terminal is not taken as Esc, which would lead to a confirmation nobody can give; the
    // run learns of it through stopping().
    lost_ = true;
    return false;
  }
}

bool PostScreen::confirmAbort() {
  const ScreenState before = screen();
  const HelpTopic help(topic::AbortPrint);
  // Asks again until the answer is Y or N in either case. Only N restores the screen, because
  // after Y the run does not continue on it.
  for (;;) {
    COLORS(blk_.NORMFG, blk_.NORMBG);
    PRINTAT(25, 1, std::string(80, ' '));
    std::string a = SCREENMSG(kPostTitle, "Abort Print? (Y/N) ", 25, 1, 1, "Y");
    if (a == "Y" || a == "y") return true;
    if (a == "N" || a == "n") {
      screen() = before;
      return false;
    }
  }
}

void PostScreen::ending(std::string_view message) {
  TITLESCR(kPostTitle);
  SCREENMSG(kPostTitle, message, 25, 1);
  // Seen while the next program starts; nothing else shows the screen before the hand-over.
  display().flush(screen());
}

// Date and time come from a single clock reading, so they cannot fall on different sides of
// midnight. Hundredths are cut off, not rounded: 14:05:09.987 gives "14050998", and the value
// never reaches 100.
std::pair<std::string, std::string> PostScreen::now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  char d[16], t[64];
  std::strftime(d, sizeof d, "%Y%m%d", &tm);
  std::snprintf(t, sizeof t, "%02d%02d%02d%02ld", tm.tm_hour, tm.tm_min, tm.tm_sec,
                ts.tv_nsec / 10000000);
  return {d, t};
}

void PostScreen::show() {
  if (lost_) return;
  try {
    display().flush(screen());
  } catch (const TerminalUnusable&) {
    lost_ = true;
  }
}

void PostScreen::waiting(std::string_view file) {
  // There is room for one saved image, so each call must be paired with waited() before the next;
  // a second call in between would save the waiting message itself.
  beforeWait_ = screen();
  COLORS(blk_.NORMBG, blk_.NORMFG);
  PRINTAT(25, 1, PADR("WAITING FOR " + std::string(file) + ": IN USE BY ANOTHER STATION", 80));
  COLORS(blk_.NORMFG, blk_.NORMBG);
  // Flushed at once, because the program is about to go on waiting and the message would otherwise
  // stay unseen.
  show();
}

void PostScreen::waited() {
  screen() = beforeWait_;
  show();
}

bool PostScreen::stopping() {
  return lost_ || stopRequested();
}

void PostScreen::pause(int steps) {
  stepPause(steps);
}

}  // namespace orv
