#include "runtime/terminal.h"

#include <stdexcept>

namespace orv {

// Replaced by the ncurses display.
std::unique_ptr<Display> makeTerminalDisplay() {
  throw std::runtime_error("terminal display not built yet; set ORV_TERM=headless");
}

}  // namespace orv
