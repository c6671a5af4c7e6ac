/*
 * Fills all thirteen schemes through PUTCLR, from a fixed table or from two settings.
 */
#include "editor-shared/editor_colors.h"

#include "runtime/settings.h"
#include "screen/color_schemes.h"

namespace orv {

void CLRSTD() {
  static constexpr int pairs[kSchemes][2] = {{0, 2}, {0, 7}, {8, 2}, {8, 7}, {7, 1}, {0, 3}, {3, 1},
                                             {3, 5}, {4, 3}, {1, 5}, {1, 7}, {8, 5}, {8, 7}};
  for (int n = 1; n <= kSchemes; ++n) PUTCLR(n, pairs[n - 1][0], pairs[n - 1][1]);
}

void CLRMONO() {
  int a = SYSGET(13), b = SYSGET(14);
  // The two lists together name each scheme once; the second swaps the colours.
  for (int n : {2, 4, 7, 11, 13}) PUTCLR(n, a, b);
  for (int n : {1, 3, 5, 6, 8, 9, 10, 12}) PUTCLR(n, b, a);
}

}  // namespace orv
