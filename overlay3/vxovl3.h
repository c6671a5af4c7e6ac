// The third overlay program of the form designer: it performs the one function the editor
// handed it in FUNC (the print attributes or the printer codes) and starts the editor again.
#pragma once
#include "editor-shared/state_block.h"

namespace orv {

// The function of FUNC on the block; any other code does nothing.
void OVL3FUNC(VxState& S);
// The program: the block handed over by the editor, its function, the editor again.
int VXOVL3();

}  // namespace orv
