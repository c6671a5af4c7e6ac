/*
 * Draws the parts of a screen that take their colours from the installed schemes. The text is
 * drawn first and its rows are repainted afterwards, so the order of the calls counts, and the
 * last scheme used stays current when schemeTitleScreen or schemeKeyLine returns. Popups borrow
 * the key line through a PopupKeys object that lives as long as their window.
 */
#include "recscreen/scheme_colors.h"

#include <algorithm>

#include "base/pad.h"

#include "editor-shared/editor_colors.h"
#include "runtime/screen.h"
#include "runtime/settings.h"
#include "runtime/stdscreen.h"
#include "screen/color_schemes.h"
#include "screen/message_box.h"
#include "screen/shortlist.h"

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
  // The low four bits are the foreground and the high four the background: 30 gives 14 on 1.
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

PopupKeys::PopupKeys(std::string_view keys) {
  ScreenState& sc = screen();
  const auto row = sc.cells.begin() + (kRows - 1) * kCols;
  std::copy(row, row + kCols, under_.begin());
  // The menu pair is for the key line alone; attr goes back below, so the window drawn next keeps
  // the caller's colours.
  const unsigned char attr = sc.attr;
  useScheme(clr::Menu);
  PRINTAT(kRows, 1, PADR(keys, kCols));
  sc.attr = attr;
}

// Nested popups must end in the reverse order of their making, since each puts back the row it
// found.
PopupKeys::~PopupKeys() {
  std::copy(under_.begin(), under_.end(), screen().cells.begin() + (kRows - 1) * kCols);
}

void popupMessage(std::string_view message) {
  PopupKeys keys(kMessageKeys);
  ERRMSG(message);
}

int popupChoice(int row, int col, ListStyle style, std::string_view title, std::string_view list,
                Topic helpTopic, std::string_view current) {
  PopupKeys keys(kListKeys);
  return BOUNCEL(row, col, style, title, list, helpTopic, current);
}

}  // namespace orv
