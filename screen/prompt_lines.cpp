#include "screen/prompt_lines.h"

#include "base/cp437.h"
#include "base/pad.h"
#include "runtime/screen.h"
#include "screen/calc.h"
#include "screen/cell_colors.h"

namespace orv {
namespace {

bool isCell(int row, int col, std::string_view utf8a, std::string_view utf8b) {
  const unsigned char ch = cellAt(row, col).ch;
  return ch == static_cast<unsigned char>(cp437(utf8a)[0]) ||
         ch == static_cast<unsigned char>(cp437(utf8b)[0]);
}

}  // namespace

std::string PRMTTEXT(std::string_view source) {
  std::string out;
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '|') {
      out += cp437(" │ ");
    } else if (c == '~') {
      if (++i == source.size()) break;
      switch (source[i]) {
        case 'U':
          out += char(24);
          break;
        case 'D':
          out += char(25);
          break;
        case 'L':
          out += char(27);
          break;
        case 'R':
          out += char(26);
          break;
        case 'H':
          out += char(29);
          break;
        case 'V':
          out += char(18);
          break;
        default:
          out += '~';
          out += source[i];
      }
    } else {
      out += c;
    }
  }
  return out;
}

void PROMPT(int row, int col, std::string_view text) {
  const ColorPair cell = GETCL(row, col);
  const int f = cell.fg & 7, b = cell.bg & 7;
  COLORS(f, b);
  std::string t = PRMTTEXT(text);

  if (row == kRows && col == 1) {
    PRINTAT(kRows, 1, CENTER(t, kCols));
    return;
  }

  int bottom = 0;
  for (int r = row + 1; r <= kRows && bottom == 0; ++r)
    if (isCell(r, col, "╚", "└")) bottom = r;
  if (bottom == 0) return;
  int right = 0;
  for (int c = col + 1; c <= kCols && right == 0; ++c)
    if (isCell(bottom, c, "╝", "┘")) right = c;
  if (right == 0) return;
  const int wp = right - col - 4;
  if (wp < 1) return;

  const int prow = bottom - 1;
  t = " " + t + " ";
  PRINTAT(prow, col + 2, std::string(wp, ' '));
  COLORS(b, f);
  int offset = floorDiv(wp - static_cast<int>(t.size()), 2) + 1;
  if (offset < 0) {
    offset = 0;
    t = ">" + t.substr(0, wp >= 2 ? wp - 2 : 0) + "<";
  }
  if (!text.empty()) PRINTAT(prow, col + 2 + offset, t);
}

void PROW(int& row, int col, std::string_view text) {
  CURSOR(row, col);
  PROWOUT(text, 1);
  ++row;
}

}  // namespace orv
