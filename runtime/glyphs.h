// How cells show on this terminal: the bytes for each CP437 character (UTF-8, the locale's own
// character set, or the terminal's line-drawing set) and the colours and modes for each DOS
// attribute (sixteen colours, eight with bright as bold, or none).
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace orv {

// The terminal's own colours and modes, as the screen writer sends them.
struct Pen {
  short fg = -1, bg = -1;  // terminfo colour numbers; -1: the terminal's own
  bool bold = false, blink = false, reverse = false, underline = false;
  bool operator==(const Pen&) const = default;
  bool anyMode() const { return bold || blink || reverse || underline; }
};

struct Glyph {
  std::string bytes = " ";
  bool alt = false;  // bytes are in the line-drawing set
};

struct Look {
  Pen pen;
  bool blank = false;  // the colours cannot show the character (black on black): a blank shows
};

struct CellLooks {
  std::array<Glyph, 256> glyphs;  // by CP437 character
  std::array<Look, 256> looks;    // by attribute
};

// The glyphs in the current locale (utf8: its character set is UTF-8), with the terminal's
// line-drawing map acsc where a character cannot be shown.
std::array<Glyph, 256> glyphTable(bool utf8, std::string_view acsc);

// The looks on a terminal with that many colours and colour pairs (colour: it can set them).
std::array<Look, 256> colourTable(bool colour, int colours, int pairs);

}  // namespace orv
