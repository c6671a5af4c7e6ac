#include "runtime/screen.h"

#include <algorithm>

namespace orv {
namespace {

ScreenState g_screen;

void put(int row, int col, unsigned char ch, unsigned char attr) {
  // Clipping is per cell, so text past column 80 is cut; without the column test it would run on
  // into the next row's cells.
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  g_screen.cells[(row - 1) * kCols + (col - 1)] = Cell{ch, attr};
}

unsigned char makeAttr(int fg, int bg) {
  // COLORS(14, 4) gives 0x4E; with 16 added to the foreground, bit 7 makes it 0xCE.
  unsigned char a = static_cast<unsigned char>(((bg & 15) << 4) | (fg & 15));
  if (fg & 16) a |= 0x80;
  return a;
}

}  // namespace

ScreenState& screen() {
  return g_screen;
}

Cell cellAt(int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return Cell{};
  return g_screen.cells[(row - 1) * kCols + (col - 1)];
}

std::string rowText(int row) {
  std::string s;
  for (int c = 1; c <= kCols; ++c) s += static_cast<char>(cellAt(row, c).ch);
  return s;
}

void PRINTAT(int row, int col, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    put(row, col + static_cast<int>(i), static_cast<unsigned char>(text[i]), g_screen.attr);
  }
}

void CURSOR(int row, int col) {
  g_screen.outRow = row;
  g_screen.outCol = col;
}

void PROWOUT(std::string_view text, int /*mode*/) {
  PRINTAT(g_screen.outRow, g_screen.outCol, text);
  // Advances by the full length even when part of the text was clipped.
  g_screen.outCol += static_cast<int>(text.size());
}

void PAINT(int n) {
  for (int i = 0; i < n; ++i) {
    int col = g_screen.outCol + i;
    if (g_screen.outRow < 1 || g_screen.outRow > kRows || col < 1 || col > kCols) continue;
    // Only the attribute changes: the characters stay, and a PROWOUT afterwards starts at the
    // first painted cell.
    g_screen.cells[(g_screen.outRow - 1) * kCols + (col - 1)].attr = g_screen.attr;
  }
}

void setModes(int row, int col, int n, unsigned char mode) {
  if (row < 1 || row > kRows) return;
  for (int c = std::max(col, 1); c < col + n && c <= kCols; ++c)
    g_screen.cells[(row - 1) * kCols + (c - 1)].mode = mode;
}

void COLORS(int fg, int bg) {
  g_screen.attr = makeAttr(fg, bg);
}
void SAVECOLR() {
  g_screen.savedAttr = g_screen.attr;
}
void RESTCOLR() {
  g_screen.attr = g_screen.savedAttr;
}

void MENUCOLR() {
  COLORS(15, 1);
}  // bright white on blue
void MENUHILT() {
  COLORS(11, 1);
}  // bright cyan on blue
void BARCOLR() {
  COLORS(0, 3);
}  // black on cyan
void MARKCOLR() {
  COLORS(14, 3);
}  // yellow on cyan
void MSGCOLR() {
  COLORS(15, 4);
}  // bright white on red
void MSGHILT() {
  COLORS(14, 4);
}  // yellow on red
void SHADCOLR() {
  COLORS(8, 0);
}  // dark grey on black

std::string SCRSAVE() {
  // Cells only, without current pair or cursor. Row 2, column 1 is cell 80, held in bytes 160 and
  // 161.
  std::string image(kRows * kCols * 2, '\0');
  for (int i = 0; i < kRows * kCols; ++i) {
    image[2 * i] = static_cast<char>(g_screen.cells[i].ch);
    image[2 * i + 1] = static_cast<char>(g_screen.cells[i].attr);
  }
  return image;
}

void SCRREST(std::string_view image) {
  // A short image restores just its complete pairs and leaves the remaining cells as they are.
  for (int i = 0; i < kRows * kCols && 2 * i + 1 < static_cast<int>(image.size()); ++i) {
    g_screen.cells[i] = Cell{static_cast<unsigned char>(image[2 * i]),
                             static_cast<unsigned char>(image[2 * i + 1])};
  }
}

void CURON(int row, int col) {
  g_screen.cursorOn = true;
  g_screen.curRow = row;
  g_screen.curCol = col;
}

void CUROFF() {
  g_screen.cursorOn = false;
}

}  // namespace orv
