// The form in memory as a whole: its reset to an empty page with the default tags and system
// fields, the default page geometry, and the question before unsaved changes are abandoned.
#pragma once
#include <string_view>

#include "editor-shared/state_block.h"

namespace orv {

// The dictionary file loaded into group g of a new page: "ARJCHDR -VANTORIX" for the header
// and footer, "ARJCLIN -JC_INV_SCR3" for the line items.
std::string_view defaultFile(int g);

// Header 6, footer 6, one line per item, 66 lines per page.
void DEFGEOM(VxState& S);
// Empties the form members, rebuilds titles, layout and ruler, and adds the default tags and
// the system default fields; options, file names, FORMID, FORMNAME and PAGE stay.
void CLEARFORM(VxState& S);
// When DIRTY is set, asks whether the unsaved page may be abandoned; true when the user backs
// up (cancelled).
bool ASKSAVE(const VxState& S);

}  // namespace orv
