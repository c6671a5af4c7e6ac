// Where the screen buffer is shown and keys come from: the terminal, or headless for tests.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "runtime/screen.h"

namespace orv {

// Raised by a key read when the user leaves the notice that the terminal is too small with
// Esc: the program ends as Esc on its first screen would (a program that does not catch it ends
// with status 0).
struct LeaveRequested {};

// ORV_TERM=headless: keys from a script, screens as text dumps.
bool headlessRequested();

class Display {
 public:
  virtual ~Display() = default;
  // Shows the buffer (only what changed since the last flush).
  virtual void flush(const ScreenState& s) = 0;
  // The next key string. With wait = false, nullopt when no key is pending.
  virtual std::optional<std::string> readKey(bool wait) = 0;
  virtual void beep() = 0;
  // Drops keys typed ahead (a script's keys are never typed ahead).
  virtual void dropTypeahead() {}
  // Gives the terminal back (idempotent).
  virtual void shutdown() {}
  // Gives the terminal to the program started next: its modes back, the screen left showing,
  // so the next program draws over it without a glimpse of the shell in between.
  virtual void handOver() { shutdown(); }
};

// The display of this process; created on first use from ORV_TERM ("headless" or the terminal).
Display& display();
// Replaces the display (tests); the old one is shut down.
void setDisplay(std::unique_ptr<Display> d);
// Shuts the display down if one was created.
void shutdownDisplay();
// Hands the display over before another program is started (see Display::handOver).
void handOverDisplay();

}  // namespace orv
