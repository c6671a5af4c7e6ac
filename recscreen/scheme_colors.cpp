#include "recscreen/scheme_colors.h"

#include "editor-shared/editor_colors.h"
#include "runtime/screen.h"
#include "runtime/settings.h"
#include "runtime/stdscreen.h"
#include "screen/color_schemes.h"

namespace orv {
namespace {

constexpr int kSchemeBase = 203, kTitleRows = 3;

// Gives every cell of rows first..last the current pair.
void paintRows(int first, int last) {
  for (int r = first; r <= last; ++r) {
    CURSOR(r, 1);
    PAINT(kCols);
  }
}

}  // namespace

ColorPair schemePair(int n) {
  const ColorPair p = GETCLR(n);
  if (p.fg != p.bg) return p;
  const int b = SYSFIRST(kSchemeBase + n);
  return {b & 15, (b & 240) / 16};
}

void useScheme(int n) {
  const ColorPair p = schemePair(n);
  COLORS(p.fg, p.bg);
}

void schemeTitleScreen(std::string_view title) {
  TITLESCR(title);
  useScheme(clr::ActiveTitle);
  paintRows(1, kTitleRows);
  useScheme(clr::Shade);
  paintRows(kTitleRows + 1, kRows);
}

void schemeKeyLine(std::string_view text) {
  PROMPTLN(0, text);
  useScheme(clr::Menu);
  paintRows(kRows, kRows);
}

}  // namespace orv
