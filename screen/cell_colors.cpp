/*
 * Splits a cell's attribute: 31 gives fg 15, bg 1.
 */
#include "screen/cell_colors.h"

#include "runtime/screen.h"

namespace orv {

ColorPair GETCL(int row, int col) {
  int a = cellAt(row, col).attr;
  return {a & 15, (a & 240) / 16};
}

}  // namespace orv
