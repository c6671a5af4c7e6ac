// Line-item totals: an element of the footer window that prints the sum of a line-item field,
// named "Σ(" + field name + ")".
#pragma once
#include "editor-shared/state_block.h"
#include "editor/functions.h"

namespace orv {

// The list of line-item fields that can be summed; the number of the field chosen, 0 for none.
int PICKTOTAL(VxState& S);
// Data / Totals: the chosen total becomes the active element at the cursor.
EditResult TOTALS(VxState& S);

}  // namespace orv
