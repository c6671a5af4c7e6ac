// Data elements: the Data Field function that creates an element from the current window
// group's field list, the "Data Field Parameters" window that edits the active element's
// pitch, attribute, tag, format and print length, and the field lookups they share.
#pragma once
#include <string>
#include <string_view>

#include "editor-shared/state_block.h"
#include "editor/functions.h"

namespace orv {

// Number of the first field of group g whose name, without trailing blanks, is name; 0 when none.
int FINDFLD(const VxState& S, int g, std::string_view name);
// Output format of the formula named name in group g; "" when there is none.
std::string formulaFormat(const VxState& S, int g, std::string_view name);
// What the parameters window shows as the element's field type.
std::string fieldTypeName(const VxState& S, std::string_view elem);
// The field list opens again where it was left while the window stays current; a window that
// becomes current starts it from the top.
void FIELDLISTRESET();

// Data / Data Field: the chosen field of the current group becomes the active element at the
// cursor.
EditResult DATAFIELD(VxState& S);
// Edits CURELEM; "Cancel changes" leaves it byte for byte as it was.
void PARMWIN(VxState& S);

}  // namespace orv
