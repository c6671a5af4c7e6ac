// The frame of the designer's overlay programs: take the block the editor handed over, run the
// one function its FUNC names, and start the editor again with the changed block.
#pragma once
#include "editor-shared/state_block.h"

namespace orv {

// Runs an overlay program around function. Started on its own (not by the editor) the block
// is a fresh one: the function finds FUNC 0 and the editor begins afresh. Returns, with the
// program's exit status, only when the editor cannot be started (after saying so).
int runOverlay(void (&function)(VxState&));

}  // namespace orv
