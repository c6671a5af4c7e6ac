/*
 * Owns the process's one display, made on the first call of display() from the environment, and
 * passes shutdown and handover on to it. Both do nothing while no display exists, so a program
 * that never draws can still call them.
 */
#include "runtime/display.h"

#include <cstdlib>
#include <string>

#include "runtime/headless.h"
#include "runtime/progmain.h"
#include "runtime/terminal.h"

namespace orv {
namespace {

std::unique_ptr<Display> g_display;

// A program that has a display checks its terminal at the start and gives it back at the end.
[[maybe_unused]] const bool g_hooked = (setScreenHooks({[] {
                                                          // Registered during static initialization; a
                                                          // headless run skips the terminal check.
                                                          if (!headlessRequested()) checkTerminal();
                                                        },
                                                        shutdownDisplay}),
                                        true);

}  // namespace

bool headlessRequested() {
  const char* term = std::getenv("ORV_TERM");
  return term && std::string(term) == "headless";
}

Display& display() {
  if (!g_display) {
    if (headlessRequested()) {
      const char* dump = std::getenv("ORV_DUMP");
      g_display = HeadlessDisplay::fromStdin(dump ? dump : "");
    } else {
      g_display = makeTerminalDisplay();
    }
  }
  return *g_display;
}

void setDisplay(std::unique_ptr<Display> d) {
  // The old display gives its terminal back before it is replaced.
  if (g_display) g_display->shutdown();
  g_display = std::move(d);
}

void shutdownDisplay() {
  if (g_display) g_display->shutdown();
}

void handOverDisplay() {
  if (g_display) g_display->handOver();
}

HeadlessDisplay* headless() {
  // Null when no display exists yet or it is not headless.
  return dynamic_cast<HeadlessDisplay*>(g_display.get());
}

}  // namespace orv
