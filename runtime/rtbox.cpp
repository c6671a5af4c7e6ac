#include "runtime/rtbox.h"

#include <string>

#include "base/cp437.h"
#include "runtime/screen.h"

namespace orv {

void rtFrame(int top, int left, int bottom, int right) {
  std::string across;
  for (int c = left + 1; c < right; ++c) across += cp437("═");
  PRINTAT(top, left, cp437("╔") + across + cp437("╗"));
  for (int r = top + 1; r < bottom; ++r)
    PRINTAT(r, left, cp437("║") + std::string(right - left - 1, ' ') + cp437("║"));
  PRINTAT(bottom, left, cp437("╚") + across + cp437("╝"));
}

void rtCentre(int row, int left, int right, std::string_view text) {
  int width = right - left + 1;
  if (static_cast<int>(text.size()) > width) text = text.substr(0, width);
  // An odd spare blank falls on the right: 3 characters in columns 1 to 10 start at 1 + 7 / 2 = 4.
  PRINTAT(row, left + (width - static_cast<int>(text.size())) / 2, text);
}

}  // namespace orv
