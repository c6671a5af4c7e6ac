// The second overlay program of the form designer: started by the editor with a function code
// in the shared state block, it runs that one function (join a data file, page lines,
// formulas) and starts the editor again with the block.
#pragma once
#include "editor-shared/state_block.h"

namespace orv {

// The function of FUNC on the block; any other code does nothing. Saved page lines rebuild the
// window titles and layout as the editor does and mark the page changed.
void OVL2FUNC(VxState& S);
// The program; returns only when the editor cannot be started again. Without a block handed
// over it runs no function and the editor makes a first start.
int VXOVL2();

}  // namespace orv
