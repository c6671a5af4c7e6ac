// How the user left a field: the exit codes shared by the entry fields, the choice fields and
// the pickers built on them, and the navigation keys that give them.
#pragma once
#include <optional>

#include "runtime/keys.h"

namespace orv {

// The values the dialogs have always been given. An entry field that lets the function keys
// through also exits with F2-F10, as their scan code - 48.
enum class FieldExit : int {
  Accepted = 255,  // Enter
  Escaped = 1,     // Esc
  Previous = 2,    // Up or Left
  Next = 3,        // Down or Right
  F2 = 12,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
};

// The exit a navigation key gives: Enter, Esc and the four arrow keys; nullopt for the others.
std::optional<FieldExit> navigationExit(const Key& key);

// The exit of function key F2-F10 (its scan code), and whether an exit is one of them.
constexpr FieldExit functionKeyExit(int scanCode) {
  return static_cast<FieldExit>(scanCode - 48);
}
constexpr bool isFunctionKeyExit(FieldExit exit) {
  return exit >= FieldExit::F2 && exit <= FieldExit::F10;
}

}  // namespace orv
