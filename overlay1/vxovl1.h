// Overlay program 1 of the form designer: started by the editor with FUNC in the shared state
// block, it runs that one function (the colours or the combined fields) and starts the editor
// again.
#pragma once
#include "editor-shared/state_block.h"

namespace orv {

// Runs the function FUNC names on the block; any other code does nothing.
void OVL1FUNC(VxState& S);
// The program: block in, function, editor started with the block. Returns only when the editor
// cannot be started (after saying so), with the program's exit status.
int VXOVL1();

}  // namespace orv
