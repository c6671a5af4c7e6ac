// The form designer's main module: first start or restart, the window loop over the three
// canvas windows, and the start of the overlay programs for the functions they hold.
#pragma once
#include <string_view>

#include "editor-shared/state_block.h"

namespace orv {

// Line 25: " " + text + " ..." in the menu scheme, "WAIT" blinking at column 76.
void WAITMSG(std::string_view text);
// The module code, program identifier and the paths of the installation's form files, style
// sheets and options file.
void EDITCONST(VxState& S);
// The constants, paths, options and empty form of a first start, up to the loaded default
// fields (CURWIN is 0 afterwards, so the window loop begins with the header window).
void FIRSTSTART(VxState& S);
// The window loop from CURWIN on; returns when the user quits. An overlay function saves the
// block and starts its program; when that fails the user is told and editing goes on.
void WINLOOP(VxState& S);
// The program: the block handed over by an overlay program, or a first start.
int VXEDIT();

}  // namespace orv
