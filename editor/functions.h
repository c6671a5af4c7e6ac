// The functions behind the menu codes and behind the canvas keys that reach beyond the window
// text, in one table: the form storage and data element functions plug in as rows of it.
#pragma once
#include <optional>

#include "editor-shared/function_codes.h"
#include "editor-shared/state_block.h"

namespace orv {

// nullopt: go on editing the window, after a full redraw. A value ends the window edit loop
// with that window-loop code.
using EditResult = std::optional<LoopCode>;
using EditFunction = EditResult (*)(VxState& S);

// The editor's own function of a code; nullptr for a function of an overlay program and for a
// code without a function (the caller beeps).
EditFunction editFunction(MenuCode code);

}  // namespace orv
