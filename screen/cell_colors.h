// Reading back the colours of a screen cell.
#pragma once

namespace orv {

struct ColorPair {
  int fg = 7, bg = 0;
  bool operator==(const ColorPair&) const = default;
};

// fg = low four bits of the cell's attribute, bg = high four bits (0-15).
ColorPair GETCL(int row, int col);

}  // namespace orv
