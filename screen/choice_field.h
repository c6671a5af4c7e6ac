// The one-line choice field: always shows one item of a short list of fixed values; F7/F8,
// Home/End and first letters step through it, Alt-Z opens the whole list.
#pragma once
#include <string>
#include <string_view>

#include "screen/field_exit.h"
#include "screen/itemcol.h"
#include "screen/picklist.h"

namespace orv {

struct Choice {
  std::string result;  // the chosen item padded to the field width; empty for an empty list
  int index = 0;       // its item number; 0 for an empty list
  FieldExit code = FieldExit::Accepted;
};

// Where Alt-Z opens the list, as BOUNCE takes it.
struct PopUp {
  int row, col, lines;
  ListStyle style;
  std::string_view title;
};

// One visit of the field at (row, col), width wide, over items up to the first empty one.
// Starts on the first item that begins with initial (item 1 when none or empty).
Choice CHOICE(int row, int col, int width, const PopUp& pop, std::string_view initial, Items items,
              Topic helpTopic);
// CHOICE over a comma-separated list of up to 8 items.
Choice CHOICEL(int row, int col, int width, const PopUp& pop, std::string_view initial,
               std::string_view list, Topic helpTopic);
// True when the first characters of a and b are equal, ignoring case.
bool FIRSTCH(std::string_view a, std::string_view b);

}  // namespace orv
