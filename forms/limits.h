// The limits of a stored form: three windows (header, line items, footer) over two groups of
// fields, and the sizes of the tables a page holds.
#pragma once

namespace orv {

constexpr int kWindows = 3, kGroups = 2, kMaxElem = 50, kMaxLines = 66, kMaxCol = 140;
constexpr int kMaxFiles = 5, kMaxFields = 250, kMaxCombined = 10, kMaxFormula = 10;

// Window numbers; the line-item window shows group 2, the others group 1.
constexpr int kHeaderWin = 1, kItemWin = 2, kFooterWin = 3;
constexpr int groupOf(int w) {
  return w == kItemWin ? 2 : 1;
}

}  // namespace orv
