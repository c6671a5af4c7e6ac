// The designer's rules for the page in memory: every element lies inside the lines of its
// window and names a field its window's group has (a total: a line-item field, in the footer),
// and a carried element lies inside the window being edited. A save checks them first, and the
// Lines dialog says what new line counts would leave outside their windows.
#pragma once
#include <string>
#include <vector>

#include "editor-shared/state_block.h"

namespace orv {

// Each broken rule of the page, as a sentence naming the window and the element ("the header
// window's element JOB NAME is on line 16, outside its lines 1..15"); empty when none is.
std::vector<std::string> FORMCHECK(const VxState& S);

// The message a refused save shows: that nothing was stored, and the first faults.
std::string SAVEREFUSAL(const std::vector<std::string>& faults);

// What the window line counts lines[w] (header, line items, footer) would leave outside their
// windows: elements, and text lines that are not blank.
struct Outside {
  int elements = 0, textLines = 0;
  bool any() const { return elements > 0 || textLines > 0; }
};
Outside OUTSIDE(const VxState& S, const int (&lines)[kWindows + 1]);
// Removes the elements and empties the text lines that lie beyond each window's lines
// (WINLEN), as the window layout does with the text.
void CUTOUTSIDE(VxState& S);

}  // namespace orv
