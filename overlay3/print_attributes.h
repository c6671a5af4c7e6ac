// The print attributes of the form's three windows: the pitch, attribute and paragraph tag
// each window's text is printed with, and whether a page break follows the footer.
#pragma once
#include <string>

#include "editor-shared/state_block.h"

namespace orv {

// What the page-break option shows: "Yes" for chr(1), "No " for chr(2), else three blanks.
std::string PRTOPTTEXT(const std::string& prtopt);
// The "Print Attributes" dialog over WPRINT, WTAG and PRTOPT; "Save changes" sets DIRTY,
// "Cancel changes" puts back the values it found.
void PRINTATTR(VxState& S);

}  // namespace orv
