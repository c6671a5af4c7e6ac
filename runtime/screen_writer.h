// The bytes that bring a terminal from the screen it shows to the next one: the changed cells
// with the cheapest moves and colour changes, or the whole screen after a clear, or the lines
// of a plain notice. Knows the terminal only through its capabilities and cell tables, keeps
// what its last bytes left the terminal in (colours, character set, cursor), and sends nothing.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "runtime/glyphs.h"
#include "runtime/screen.h"
#include "runtime/terminfo.h"

namespace orv {

using Cells = std::array<Cell, kRows * kCols>;

// The visible cursor; row and column from 1, kept on the screen.
struct Cursor {
  bool on = false;
  int row = 1, col = 1;
  bool operator==(const Cursor&) const = default;
};

class ScreenWriter {
 public:
  ScreenWriter(TermCaps caps, CellLooks looks);

  // The bytes that turn old, what the terminal shows, into now.
  std::string changes(const Cells& old, const Cells& now, Cursor cur);
  // The bytes that clear the terminal and draw now whole.
  std::string whole(const Cells& now, Cursor cur);
  // The bytes that clear the terminal and show lines of plain text from its top in the
  // terminal's own colours, the cursor hidden.
  std::string text(const std::vector<std::string>& lines);
  // The terminal was written to by others (given back, stopped and continued): nothing is
  // known of its colours, character set or cursor.
  void forget();

  const TermCaps& caps() const { return caps_; }

 private:
  enum class Acs { off, on, unknown };

  void moveTo(std::string& out, int i, const Cells& cells);
  void putCell(std::string& out, int i, const Cells& cells);
  void putCorner(std::string& out, const Cells& cells);
  void put(std::string& out, Cell c);
  void setPen(std::string& out, const Pen& p);
  void setAcs(std::string& out, bool alt);
  void reset(std::string& out);
  void showCursor(std::string& out, bool on);
  // The cell's colours with its print modes.
  Pen penOf(Cell c) const {
    Pen p = looks_.looks[c.attr].pen;
    p.bold = p.bold || (c.mode & kBoldMode);
    p.underline = (c.mode & kUnderlineMode) != 0;
    return p;
  }
  const std::string& bytesOf(Cell c) const {
    return looks_.looks[c.attr].blank ? looks_.glyphs[' '].bytes : looks_.glyphs[c.ch].bytes;
  }
  bool altOf(Cell c) const { return !looks_.looks[c.attr].blank && looks_.glyphs[c.ch].alt; }

  TermCaps caps_;
  CellLooks looks_;
  // What the terminal is in since the writer's last bytes: only what differs is sent.
  Pen pen_;
  Acs acs_ = Acs::off;
  std::optional<int> at_;            // the cell the terminal's cursor is on, when known
  std::optional<bool> cursorShown_;  // unknown until the writer has set it
};

}  // namespace orv
