// The keys that choose an item of the main menu by its text, wherever the highlight stands, so
// that a test does not hang on the item's place in the menu.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/main_menu.h"

namespace orv::testing {

// "{Home}", a {Down} for each item before it, "{Enter}"; std::invalid_argument when the menu
// has no such item.
inline std::string menuKeys(std::string_view item) {
  for (size_t i = 0; i < kMainItems.size(); ++i) {
    if (kMainItems[i] != item) continue;
    std::string keys = "{Home}";
    for (size_t d = 0; d < i; ++d) keys += "{Down}";
    return keys + "{Enter}";
  }
  throw std::invalid_argument("the main menu has no item \"" + std::string(item) + "\"");
}

}  // namespace orv::testing
