// The functions behind the menu codes and behind the canvas keys that reach beyond the window
// text, in one table: the form storage and data element functions plug in as rows of it.
#pragma once
#include <optional>

#include "editor-shared/state_block.h"

namespace orv {

// nullopt: go on editing the window, after a full redraw. A value ends the window edit loop
// with that window-loop code (1 quit, 2 restart at the header window, 3-9 overlay function).
using EditResult = std::optional<int>;
using EditFunction = EditResult (*)(VxState& S);

// Codes of the canvas keys that are no menu item.
constexpr int kFnElementParams = 101;  // Enter while an element is active
constexpr int kFnPageOne = 102;        // Ctrl-PgUp
constexpr int kFnPageTwo = 103;        // Ctrl-PgDn

// The function of a code; nullptr when there is none (the caller beeps).
EditFunction editFunction(int code);

}  // namespace orv
