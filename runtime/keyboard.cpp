/*
 * Serves key reads from a shared queue of fed characters first and from the display second. The
 * screen is flushed only once the queue is empty, so fed keys are returned without a redraw.
 * GETKEY loops over GETKEYRAW and shows help until another key comes.
 */
#include "runtime/keyboard.h"

#include <deque>
#include <optional>
#include <string>

#include "runtime/display.h"
#include "runtime/help.h"

namespace orv {
namespace {

std::deque<char> g_fed;  // PUTKEYS

// Fed keys come before the display's.
std::optional<std::string> fedKey() {
  if (g_fed.empty()) return std::nullopt;
  std::string k(1, g_fed.front());
  g_fed.pop_front();
  return k;
}

}  // namespace

std::string GETKEY() {
  for (;;) {
    std::string k = GETKEYRAW();
    if (!isHelpKey(k)) return k;
    SHOWHELP();
  }
}

std::string GETKEYRAW() {
  if (auto k = fedKey()) return *k;
  Display& d = display();
  d.flush(screen());
  for (;;) {
    if (auto k = d.readKey(true)) return *k;
  }
}

std::optional<std::string> KEYPENDING() {
  if (auto k = fedKey()) return k;
  Display& d = display();
  d.flush(screen());
  return d.readKey(false);
}

void PUTKEYS(std::string_view text, int n) {
  // An n beyond the end of text stops there; zero or less feeds nothing.
  for (int i = 0; i < n && i < static_cast<int>(text.size()); ++i) g_fed.push_back(text[i]);
}

std::string fedKeys() { return std::string(g_fed.begin(), g_fed.end()); }

void KEYFLUSH() {
  g_fed.clear();
  display().dropTypeahead();
}

void BEEP() { display().beep(); }

void SCRLNOTE() {}

}  // namespace orv
