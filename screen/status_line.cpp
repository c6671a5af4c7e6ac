/*
 * Paints the shaded status line and the main screen, and changes integers and array columns in
 * place for the caller.
 */
#include "screen/status_line.h"

#include "base/pad.h"
#include "runtime/screen.h"
#include "screen/color_schemes.h"

namespace orv {

void STATLINE() {
  SETCLR(2);
  PRINTAT(kRows, 1, std::string(kCols, char(177)));
}

void paintMainScreen(std::string_view title) {
  COLORS(7, 1);
  // Stops before kRows, which STATLINE fills.
  for (int r = 2; r < kRows; ++r) PRINTAT(r, 1, std::string(kCols, ' '));
  COLORS(1, 7);
  PRINTAT(1, 1, CENTER(title, kCols));
  STATLINE();
}

void MAXOF(int& a, int b) {
  if (a < b) a = b;
}

void MINOF(int& a, int b) {
  if (b < a) a = b;
}

void ARRINS(ItemCol column, int row, const std::string& value) {
  // Works from the last row up, so that a value is copied before its place is overwritten.
  for (int i = column.upper(); i > row; --i) column[i] = column[i - 1];
  column[row] = value;
}

void ARRDEL(ItemCol column, int row, const std::string& value) {
  const int u = column.upper();
  for (int i = row; i < u; ++i) column[i] = column[i + 1];
  column[u] = value;
}

}  // namespace orv
