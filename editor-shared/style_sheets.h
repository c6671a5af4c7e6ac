// Style sheets: the paragraph tag names of a document-publishing style sheet (".STY") in the
// style-sheet directory, the choice of a sheet for the form, and the reset of element tags the
// new sheet does not define.
#pragma once
#include <string_view>

#include "editor-shared/state_block.h"

namespace orv {

// Loads the tag names of STYLEDIR + STYLE into TAGLIST, sorted by byte value, "Z_" names left
// out. 0 when the file exists (even if reading it failed: TAGLIST is then empty); otherwise
// the non-zero status, TAGLIST unchanged. STYLE is used only as a plain file name inside
// STYLEDIR: a name with a path separator, a drive or ".." is refused like a missing file.
int STYLELOAD(VxState& S);
// Index of tag in TAGLIST (1..128), 0 when absent; an empty tag ("Body Text") gives 1.
int TAGFIND(const VxState& S, std::string_view tag);
// Every element tag missing from TAGLIST becomes "Body Text"; true when one was reset.
bool TAGCHECK(VxState& S);
// The "DP Style Sheets" list; a chosen sheet becomes STYLE and is loaded, element tags are
// checked against it and the user is warned of a reset. True when tags were reset.
bool PICKSTYLE(VxState& S);

}  // namespace orv
