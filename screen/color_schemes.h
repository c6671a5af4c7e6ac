// Numbered colour schemes 1-20, kept in the run-time settings table (entry 203 + n) so that
// they survive program starts. A negative scheme number means the reversed pair.
#pragma once
#include "screen/cell_colors.h"

namespace orv {

// The pair of scheme |n|, exchanged for n < 0; (7, 0) for |n| > 20.
ColorPair GETCLR(int n);
// Makes the pair of scheme n (reversed for n < 0) current.
void SETCLR(int n);
// Stores scheme n (1-20); any other n is ignored.
void PUTCLR(int n, int fg, int bg);

}  // namespace orv
