#include "screen/orvbmsml.h"

#include <string>

#include "runtime/array1.h"
#include "screen/orvbounc.h"

namespace orv {

int BOUNCEL(int row, int col, int style, std::string_view title, std::string_view list,
            int helpTopic, std::string_view current) {
  if (list.empty()) return 0;
  // Room for 8 items; the lists given are short, and further items are left out.
  Arr1<std::string, 8> items;
  int n = 1;
  for (char c : list) {
    if (c == ',') {
      if (++n > items.size()) break;
    } else {
      items[n] += c;
    }
  }
  std::string state = "!";
  return BOUNCE(row, col, 8, style, title, items, helpTopic, state, current);
}

}  // namespace orv
