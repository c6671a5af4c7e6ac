// The terminal display: the screen buffer shown by diff through the screen writer, keys decoded
// to key strings, the terminal given back however the program ends.
#pragma once
#include <memory>
#include <stdexcept>

#include "runtime/display.h"

namespace orv {

// No terminal to draw on, or one the programs cannot drive; what() gives the reason.
struct TerminalUnusable : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A program that ends by itself on hangup and SIGTERM was told to stop while it waited for a
// key: the wait gives up at once, as if the terminal had gone.
struct StopRequested : TerminalUnusable {
  StopRequested() : TerminalUnusable("told to stop") {}
};

// Throws TerminalUnusable when makeTerminalDisplay() could not work: TERM unset, unknown or
// without cursor addressing (dumb), or no terminal at all. Reads the terminal description only:
// nothing is sent to the terminal and its modes stay as they are.
void checkTerminal();

// Takes over the terminal; it is given back on shutdown, normal exit, Ctrl-C, Ctrl-Z and crash
// signals. Throws TerminalUnusable when there is no usable terminal.
std::unique_ptr<Display> makeTerminalDisplay();
// The same on given descriptors and terminal type (tests and benchmarks drive a pty).
std::unique_ptr<Display> makeTerminalDisplay(int inFd, int outFd, const char* termType);

}  // namespace orv
