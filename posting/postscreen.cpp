#include "posting/postscreen.h"

#include <ctime>

#include "posting/orvabmac.h"
#include "posting/postfile.h"
#include "runtime/display.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "runtime/stdscreen.h"
#include "screen/orvhelp.h"

namespace orv {

std::string PostScreen::waitFor(std::string_view a, std::string_view b) {
  for (;;) {
    ABMAC();
    std::string k = WAITKEY();
    if (k == a || (!b.empty() && k == b)) return k;
  }
}

void PostScreen::openingFile(std::string_view name) {
  if (!painted_) {
    painted_ = true;
    SCREENMSG(kPostTitle, "");
    PROMPTLN(2);
  }
  CURSOR(25, 1);
  COLORS(blk_.NORMBG, blk_.NORMFG);
  PROWOUT("OPENING FILE:", 1);
  COLORS(blk_.NORMFG, blk_.NORMBG);
  PROWOUT(" " + std::string(name) + std::string(8, ' '), 1);
}

bool PostScreen::lockActive() {
  // The line as it stood comes back on Enter: the run goes on, and should not say it is locked.
  const ScreenState before = screen();
  const HelpTopic help(topic::RecordInUse);
  KEYFLUSH();
  PROMPTLN(0, "LOCK ACTIVE                                 <Enter>=Retry,   <Esc>=Abort/Exit");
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
  if (p.selection == 0) return std::nullopt;
  channel_ = std::move(p.channel);
  RecapOutput o;
  o.DEVICE = p.DEVICE, o.PITCH = p.PITCH, o.LPP = p.LPP, o.PGLEN = p.PGLEN, o.printer = p.printer;
  auto ch = channel_;
  auto failed = std::make_shared<bool>(false);
  o.write = [ch, failed](std::string_view s) {
    if (!ch->write(s)) *failed = true;
  };
  // The posting stands, but the user must learn that the recap did not all arrive: a device
  // error for a printer, a full disk for a file.
  const int number = p.DEVICE == 1 ? 57 : 61;
  o.close = [ch, failed, number] {
    if (ch->close() != 0 || *failed) ERRSHOW(number, 0, kPostTitle);
    *failed = false;
  };
  return o;
}

void PostScreen::processing() {
  // The item being posted is written at row 13, column 48: the message ends just before it.
  TITLESCR(kPostTitle);
  COLORS(15, 0);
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
  auto k = KEYPENDING();
  return k && *k == blk_.ESCKEY;
}

bool PostScreen::confirmAbort() {
  const ScreenState before = screen();
  const HelpTopic help(topic::AbortPrint);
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

std::string PostScreen::today() {
  std::time_t t = std::time(nullptr);
  char b[16];
  std::strftime(b, sizeof b, "%m/%d/%y", std::localtime(&t));
  return b;
}

void PostScreen::pause(int steps) { stepPause(steps); }

}  // namespace orv
