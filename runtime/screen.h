// The run-time's 80x25 screen: a buffer of (CP437 character, attribute) cells that every output
// service writes into. Rows and columns count from 1. The display shows it by diff before each
// key read. Attribute: low four bits foreground, bits 4-6 background, bit 7 blink. A cell may
// also carry print modes (bold, underline), which the terminal shows where it has them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

constexpr int kRows = 25, kCols = 80;

// Print modes of a cell, bits of Cell::mode.
constexpr unsigned char kBoldMode = 1, kUnderlineMode = 2;

struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = 0x07;
  unsigned char mode = 0;  // print modes; any write of a character clears them
  bool operator==(const Cell&) const = default;
};

struct ScreenState {
  std::array<Cell, kRows * kCols> cells{};
  unsigned char attr = 0x07;       // current pair
  unsigned char savedAttr = 0x07;  // SAVECOLR / RESTCOLR
  int outRow = 1, outCol = 1;      // CURSOR: where PROWOUT and PAINT write
  int curRow = 1, curCol = 1;      // visible cursor
  bool cursorOn = false;
};

// The one screen of this process.
ScreenState& screen();
// The cell at (row, col); outside the screen a blank cell.
Cell cellAt(int row, int col);
// The 80 characters of a row as CP437 bytes.
std::string rowText(int row);

void PRINTAT(int row, int col, std::string_view text);  // current pair, no wrap
void CURSOR(int row, int col);
void PROWOUT(std::string_view text, int mode);
void PAINT(int n);            // n cells from the output position take the current pair
// n cells from (row, col), on that row, take the print modes (kBoldMode | kUnderlineMode, or
// 0). Only the display shows them: the screen image a program hands on keeps none.
void setModes(int row, int col, int n, unsigned char mode);
void COLORS(int fg, int bg);  // fg 0-15, +16 blinks; bg 0-7
void SAVECOLR();
void RESTCOLR();

// Named pairs of the classic palette.
void MENUCOLR();  // menu lists
void MENUHILT();  // their scroll thumb
void BARCOLR();   // highlight bar
void MARKCOLR();  // bar end marks
void MSGCOLR();   // message windows
void MSGHILT();   // their scroll thumb
void SHADCOLR();  // shadows

// The whole screen as 4000 characters (character, attribute per cell), and back.
std::string SCRSAVE();
void SCRREST(std::string_view image);

void CURON(int row, int col);
void CUROFF();

}  // namespace orv
