// The terminal display (ncursesw): diff output of the cell buffer, keys decoded to key strings.
#pragma once
#include <memory>

#include "runtime/display.h"

namespace orv {

// Takes over the terminal; it is given back on shutdown, normal exit, Ctrl-C and crash signals.
std::unique_ptr<Display> makeTerminalDisplay();

}  // namespace orv
