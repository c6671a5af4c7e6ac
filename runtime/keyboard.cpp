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
std::optional<Key> fedKey() {
  if (g_fed.empty()) return std::nullopt;
  Key k = charKey(g_fed.front());
  g_fed.pop_front();
  return k;
}

}  // namespace

Key GETKEY() {
  for (;;) {
    Key k = GETKEYRAW();
    if (!isHelpKey(k)) return k;
    SHOWHELP();
  }
}

Key GETKEYRAW() {
  if (auto k = fedKey()) return *k;
  Display& d = display();
  d.flush(screen());
  for (;;) {
    if (auto k = d.readKey(true)) return Key(std::move(*k));
  }
}

std::optional<Key> KEYPENDING() {
  if (auto k = fedKey()) return k;
  Display& d = display();
  d.flush(screen());
  if (auto k = d.readKey(false)) return Key(std::move(*k));
  return std::nullopt;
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
