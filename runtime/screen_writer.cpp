#include "runtime/screen_writer.h"

#include <algorithm>
#include <utility>

namespace orv {
namespace {

constexpr int kLast = kRows * kCols - 1;

int cursorCell(Cursor cur) {
  return (std::clamp(cur.row, 1, kRows) - 1) * kCols + std::clamp(cur.col, 1, kCols) - 1;
}

}  // namespace

ScreenWriter::ScreenWriter(TermCaps caps, CellLooks looks)
    : caps_(std::move(caps)), looks_(std::move(looks)) {}

std::string ScreenWriter::changes(const Cells& old, const Cells& now, Cursor cur) {
  std::string out;
  if (!cur.on) showCursor(out, false);
  for (int i = 0; i <= kLast; ++i) {
    if (now[i] == old[i]) continue;
    putCell(out, i, now);
  }
  if (cur.on) moveTo(out, cursorCell(cur), now);
  setAcs(out, false);  // never left in the line-drawing set, whoever writes next
  if (cur.on) showCursor(out, true);
  return out;
}

std::string ScreenWriter::whole(const Cells& now, Cursor cur) {
  std::string out;
  if (!cur.on) showCursor(out, false);
  reset(out);
  out += caps_.clear;
  at_ = 0;
  for (int i = 0; i <= kLast; ++i) putCell(out, i, now);
  reset(out);  // a whole screen leaves the terminal in its own colours, as it found it
  if (cur.on) moveTo(out, cursorCell(cur), now);
  setAcs(out, false);
  if (cur.on) showCursor(out, true);
  return out;
}

std::string ScreenWriter::text(const std::vector<std::string>& lines) {
  std::string out;
  showCursor(out, false);
  reset(out);
  setAcs(out, false);
  out += caps_.clear;  // which leaves the cursor at the top left
  for (size_t r = 0; r < lines.size() && r < caps_.rowStart.size(); ++r)
    if (!lines[r].empty()) out += (r > 0 ? caps_.rowStart[r] : "") + lines[r];
  at_.reset();
  return out;
}

void ScreenWriter::forget() {
  acs_ = Acs::unknown;
  at_.reset();
  cursorShown_.reset();
}

// The cheapest way there: nothing, rewriting the few cells between, a move right, or a jump.
void ScreenWriter::moveTo(std::string& out, int i, const Cells& cells) {
  if (at_ == i) return;
  if (!caps_.msgr && pen_.anyMode()) {  // this terminal cannot move with modes on
    out += caps_.sgr0;
    pen_ = {};
    if (acs_ != Acs::off) acs_ = Acs::unknown;
  }
  const std::string* jump = &caps_.cup[i];
  std::string again;
  if (at_ && *at_ / kCols == i / kCols && *at_ < i) {
    const std::string& right = caps_.cuf[i - *at_];
    if (!right.empty() && right.size() < jump->size()) jump = &right;
    bool same = true;
    for (int j = *at_; j < i && same && again.size() < jump->size(); ++j) {
      same = penOf(cells[j]) == pen_ && (altOf(cells[j]) ? acs_ == Acs::on : acs_ == Acs::off);
      again += bytesOf(cells[j]);
    }
    if (same && again.size() < jump->size()) jump = &again;
  }
  out += *jump;
  at_ = i;
}

void ScreenWriter::putCell(std::string& out, int i, const Cells& cells) {
  if (i == kLast && !caps_.cornerSafe()) {
    putCorner(out, cells);
    return;
  }
  moveTo(out, i, cells);
  // Writing the last cell with automatic margins on would scroll the screen.
  bool corner = i == kLast && caps_.am && !caps_.rmam.empty() && !caps_.smam.empty();
  if (corner) out += caps_.rmam;
  put(out, cells[i]);
  if (corner) out += caps_.smam;
  // After the last column the cursor waits to wrap, differently from one terminal to another.
  if (i % kCols == kCols - 1)
    at_.reset();
  else
    at_ = i + 1;
}

// A terminal that scrolls when its last cell is written gets that cell one column early and
// pushed into the corner by inserting the cell before it; without an insert it stays as it is.
void ScreenWriter::putCorner(std::string& out, const Cells& cells) {
  if (caps_.ich1.empty()) return;
  moveTo(out, kLast - 1, cells);
  put(out, cells[kLast]);
  at_ = kLast;
  moveTo(out, kLast - 1, cells);
  out += caps_.ich1;
  put(out, cells[kLast - 1]);
  at_ = kLast;
}

void ScreenWriter::put(std::string& out, Cell c) {
  setPen(out, penOf(c));
  setAcs(out, altOf(c));
  out += bytesOf(c);
}

void ScreenWriter::setPen(std::string& out, const Pen& p) {
  if (p == pen_) return;
  Pen now = pen_;
  if ((now.bold && !p.bold) || (now.blink && !p.blink) || (now.reverse && !p.reverse) ||
      (now.underline && !p.underline)) {
    // A mode goes off only with a reset, which takes the colours with it.
    const std::string& sgr = caps_.sgr[(p.bold ? 1 : 0) | (p.blink ? 2 : 0) | (p.reverse ? 4 : 0) |
                                       (p.underline ? 8 : 0)];
    if (!sgr.empty()) {
      out += sgr;
      now = {-1, -1, p.bold, p.blink, p.reverse, p.underline};
    } else {
      out += caps_.sgr0;
      now = {};
    }
    if (acs_ != Acs::off) acs_ = Acs::unknown;
  }
  if (p.bold && !now.bold) out += caps_.bold;
  if (p.blink && !now.blink) out += caps_.blink;
  if (p.reverse && !now.reverse) out += caps_.rev;
  if (p.underline && !now.underline) out += caps_.smul;
  if (p.fg >= 0 && p.fg != now.fg) out += caps_.setaf[p.fg];
  if (p.bg >= 0 && p.bg != now.bg) out += caps_.setab[p.bg];
  pen_ = p;
}

void ScreenWriter::setAcs(std::string& out, bool alt) {
  Acs want = alt ? Acs::on : Acs::off;
  if (acs_ == want) return;
  out += alt ? caps_.smacs : caps_.rmacs;
  acs_ = want;
}

// The terminal's own colours and no modes, as after it is cleared.
void ScreenWriter::reset(std::string& out) {
  out += caps_.op + caps_.sgr0;
  pen_ = {};
  if (acs_ != Acs::off) acs_ = Acs::unknown;
}

void ScreenWriter::showCursor(std::string& out, bool on) {
  if (cursorShown_ == on) return;
  out += on ? caps_.cnorm : caps_.civis;
  cursorShown_ = on;
}

}  // namespace orv
