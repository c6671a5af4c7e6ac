// The terminal display (ncursesw): diff output of the cell buffer, keys decoded to key strings.
#pragma once
#include <memory>

#include "runtime/display.h"

namespace orv {

// Takes over the terminal; it is given back on shutdown, normal exit, Ctrl-C and crash signals.
// Throws std::runtime_error when there is no usable terminal.
std::unique_ptr<Display> makeTerminalDisplay();
// The same on given descriptors and terminal type (tests and benchmarks drive a pty).
std::unique_ptr<Display> makeTerminalDisplay(int inFd, int outFd, const char* termType);

}  // namespace orv
