#include "screen/dialog_box.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/cp437.h"
#include "base/pad.h"
#include "runtime/screen.h"
#include "screen/prompt_lines.h"

namespace orv {
namespace {

std::string boxLine(std::string_view left, std::string_view fill, std::string_view right,
                    int width) {
  std::string line = cp437(left);
  const std::string f = cp437(fill);
  for (int i = 0; i < width - 2; ++i) line += f;
  return line + cp437(right);
}

}  // namespace

void DRAWWIN(int row, int col, int lines, int width, std::string_view title) {
  const int top = std::abs(row), c = std::abs(col), w = width;
  int r = top;

  std::string border = boxLine("╔", "═", "╗", w);
  if (col > 0 && !title.empty()) {
    // The title replaces the border from its second character on; the line keeps its width.
    std::string t = " " + std::string(title) + " ";
    t.resize(std::min(t.size(), border.size() - 1));
    border.replace(1, t.size(), t);
  }
  PROW(r, c, border);

  const std::string separator = boxLine("╠", "═", "╣", w);
  if (col < 0 && !title.empty()) {
    std::string t = CENTER(title, w);
    if (!t.empty()) {
      t.front() = cp437("║")[0];
      t.back() = cp437("║")[0];
    }
    PROW(r, c, t);
    PROW(r, c, separator);
  }
  const std::string inner = boxLine("║", " ", "║", w);
  for (int i = 0; i < lines; ++i) PROW(r, c, inner);
  if (col > 0 && (!title.empty() || row < 0)) {
    PROW(r, c, separator);
    PROW(r, c, inner);
  }
  PROW(r, c, boxLine("╚", "═", "╝", w));

  const int bottom = r - 1;
  SAVECOLR();
  SHADCOLR();
  const int s = c > 1 ? 1 : 0;
  if (s == 1) {
    for (int y = top + 1; y <= bottom; ++y) {
      CURSOR(y, c - 1);
      PAINT(1);
    }
  }
  if (bottom + 1 < kRows) {
    CURSOR(bottom + 1, c - s);
    PAINT(w + s - 1);
  }
  RESTCOLR();
}

}  // namespace orv
