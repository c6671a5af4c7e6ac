#include "runtime/glyphs.h"

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "base/cp437.h"

namespace orv {
namespace {

// A line-drawing character: the CP437 glyphs it stands in for where they cannot be shown, its
// letter in the terminal's line-drawing set, the plain character for a terminal without the set,
// the Unicode character that may show where the glyph cannot.
struct LineChar {
  const char* glyphs;
  char letter, plain;
  char32_t unicode;
};

constexpr LineChar kLineChars[] = {
    {"│║", 'x', '|', 0x2502},   {"─═", 'q', '-', 0x2500},   {"┌╔╒╓", 'l', '+', 0x250c},
    {"┐╗╖╕", 'k', '+', 0x2510}, {"└╚╙╘", 'm', '+', 0x2514}, {"┘╝╜╛", 'j', '+', 0x2518},
    {"├╠╞╟", 't', '+', 0x251c}, {"┤╣╡╢", 'u', '+', 0x2524}, {"┬╦╤╥", 'w', '+', 0x252c},
    {"┴╩╧╨", 'v', '+', 0x2534}, {"┼╬╫╪", 'n', '+', 0x253c}, {"░▒▓", 'a', ':', 0x2592},
    {"█■", '0', '#', 0x25ae},   {"•∙·", '~', 'o', 0x00b7},  {"°", 'f', '\'', 0x00b0},
    {"±", 'g', '#', 0x00b1},    {"≤", 'y', '<', 0x2264},    {"≥", 'z', '>', 0x2265},
    {"π", '{', '*', 0x03c0},    {"£", '}', 'f', 0x00a3},    {"↑▲", '-', '^', 0x2191},
    {"↓▼", '.', 'v', 0x2193},   {"→►", '+', '>', 0x2192},   {"←◄", ',', '<', 0x2190},
    {"♦", '`', '+', 0x25c6},
};

// The line-drawing character that stands in for each CP437 glyph, where there is one.
std::array<const LineChar*, 256> lineDrawing() {
  std::array<const LineChar*, 256> by{};
  for (const LineChar& l : kLineChars)
    for (char c : cp437(l.glyphs)) by[static_cast<unsigned char>(c)] = &l;
  return by;
}

// The character in the locale's character set; false when it has none or the terminal would
// not give it one column.
bool encode(char32_t u, bool utf8, std::string& out) {
  wchar_t w = static_cast<wchar_t>(u);
  if (utf8 && wcwidth(w) != 1) return false;
  char mb[MB_LEN_MAX];
  std::mbstate_t st{};
  size_t n = std::wcrtomb(mb, w, &st);
  if (n == static_cast<size_t>(-1) || n == 0) return false;
  out.assign(mb, n);
  return true;
}

// The terminal's own character for a line-drawing letter (pairs in acsc); 0 when it has none.
char terminalLetter(std::string_view acsc, char letter) {
  for (size_t i = 0; i + 1 < acsc.size(); i += 2)
    if (acsc[i] == letter) return acsc[i + 1];
  return 0;
}

// DOS colour numbers have red and blue the other way round from ANSI.
int ansiColour(int dos) {
  return (dos & 0xa) | ((dos & 1) << 2) | ((dos & 4) >> 2);
}

}  // namespace

std::array<Glyph, 256> glyphTable(bool utf8, std::string_view acsc) {
  std::array<Glyph, 256> table;
  const std::array<const LineChar*, 256> lines = lineDrawing();
  for (int c = 0; c < 256; ++c) {
    Glyph& g = table[c];
    if (encode(unicodeOf(static_cast<unsigned char>(c)), utf8, g.bytes)) continue;
    const LineChar* line = lines[c];
    if (!line)
      g.bytes = "?";
    else if (utf8 && encode(line->unicode, utf8, g.bytes))
      continue;
    else if (char own = terminalLetter(acsc, line->letter))
      g = {std::string(1, own), true};
    else
      g.bytes = std::string(1, line->plain);
  }
  return table;
}

std::array<Look, 256> colourTable(bool colour, int colours, int pairs) {
  colour = colour && colours >= 8 && pairs > 0;
  bool sixteen = colour && colours >= 16 && pairs > 128;
  // Pair 0 is the terminal's own colours: black on black needs a pair of its own.
  bool blackPair = pairs > 64;
  std::array<Look, 256> table;
  for (int a = 0; a < 256; ++a) {
    int fg = ansiColour(a & 15), bg = ansiColour((a >> 4) & 7);
    Look& l = table[a];
    l.pen.blink = (a & 0x80) != 0;
    if (sixteen) {
      l.pen.fg = static_cast<short>(fg);
      l.pen.bg = static_cast<short>(bg);
      continue;
    }
    l.pen.bold = (fg & 8) != 0;
    if (!colour) {
      l.pen.reverse = bg != 0;
    } else if ((fg & 7) == 0 && bg == 0 && !blackPair) {
      l.pen.fg = 7;  // white on black, with the character hidden
      l.pen.bg = 0;
      l.blank = true;
    } else {
      l.pen.fg = static_cast<short>(fg & 7);
      l.pen.bg = static_cast<short>(bg);
    }
  }
  return table;
}

}  // namespace orv
