/*
 * Splits a short list into a fixed array and runs BOUNCE on it, each call starting from the same
 * state string.
 */
#include "screen/shortlist.h"

#include <string>

#include "runtime/array1.h"
#include "screen/picklist.h"

namespace orv {

Arr1<std::string, 8> splitItems(std::string_view list) {
  Arr1<std::string, 8> items;
  int n = 1;
  for (char c : list) {
    if (c == ',') {
      // n counts from 1, so the eighth comma asks for item 9 and ends the split.
      if (++n > items.size()) break;
    } else {
      items[n] += c;
    }
  }
  return items;
}

int BOUNCEL(int row, int col, ListStyle style, std::string_view title, std::string_view list,
            Topic helpTopic, std::string_view current) {
  if (list.empty()) return 0;
  const auto items = splitItems(list);
  std::string state = "!";
  return BOUNCE(row, col, items.size(), style, title, items, helpTopic, state, current);
}

}  // namespace orv
