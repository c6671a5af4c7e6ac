// The terminal's capabilities from its terminfo description, worked out once: every string the
// screen writer may send, with the moves and colours for each cell and colour number already
// filled in, so that painting asks terminfo nothing.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "runtime/screen.h"

namespace orv {

struct TermCaps {
  // The rows the notice of a too small terminal may use (it has fewer lines than that).
  static constexpr int kTextRows = 256;

  std::array<std::string, kRows * kCols> cup;  // to each cell of the screen
  std::vector<std::string> rowStart;           // to column 1 of each of the kTextRows rows
  std::array<std::string, kCols> cuf;          // n columns to the right; empty without cuf
  std::array<std::string, 16> setaf;           // foreground colour n; empty when it has none
  std::array<std::string, 8> setab;            // background colour n
  // The modes set at once: bold 1, blink 2, reverse 4, underline 8; all empty without sgr.
  std::array<std::string, 16> sgr;
  std::string sgr0, op, bold, blink, rev, smul;
  std::string smacs, rmacs, enacs;  // the line-drawing set on, off, enabled
  std::string acsc;                 // pairs: a line-drawing character, the terminal's own
  std::string rmam, smam;           // automatic margins off, on
  std::string clear, civis, cnorm;
  std::string bel;           // the bell, or the flash of a terminal without one
  std::string smcup, rmcup;  // the program's screen, the user's screen
  std::string rmir;          // insert mode off
  std::string ich1;          // insert one blank at the cursor
  int colours = 0, pairs = 0;
  int describedRows = 0, describedCols = 0;  // for a terminal that tells no size
  bool am = false, xenl = false, msgr = false;
  std::string cupFormat, csrFormat;  // as terminfo has them, for what depends on the size

  // The last cell can be written without scrolling the screen.
  bool cornerSafe() const { return !am || xenl || (!rmam.empty() && !smam.empty()); }
  // The move to (row, col), counted from 0, on a terminal of any size.
  std::string moveTo(int row, int col) const;
  // The scroll region set to all of a terminal of that many rows; empty without csr.
  std::string wholeScrollRegion(int rows) const;
};

// Reads the description of term (fd: the terminal, as terminfo wants it). Throws
// TerminalUnusable when it cannot drive the programs.
TermCaps loadTermCaps(const char* term, int fd);

// Why the description of term cannot drive the programs; empty when it can.
std::string termProblem(const char* term, int fd);

}  // namespace orv
