/*
 * Paints the resource panel from top to bottom as text rows with box characters, reading the state
 * block and changing nothing in it. The row counter drives the layout: the file list fills the
 * part above the divider on row 12, the other resources the part below, and blank rows pad each
 * part to its fixed height.
 */
#include "editor-shared/resource_window.h"

#include "base/cp437.h"
#include "base/pad.h"
#include "editor-shared/editor_colors.h"
#include "runtime/screen.h"
#include "screen/color_schemes.h"
#include "screen/prompt_lines.h"

namespace orv {

std::string RESNAME(std::string_view fileName, std::string_view marker) {
  size_t dash = fileName.find('-');
  // "CUST-01" has its dash at position 4, so the width is 4; a dash at position 0 would leave no
  // name, hence the fallback to 8.
  int width = dash == std::string_view::npos || dash == 0 ? 8 : static_cast<int>(dash);
  std::string text = PADR(fileName, width);
  if (!marker.empty() && marker[0] == 'J') text = " " + text;
  return text;
}

void DRAWRES(const VxState& S) {
  if (S.RESWIN != 1) return;
  SETCLR(clr::Resource);
  const int g = S.CURGRP == 2 ? 2 : 1;
  const std::string bar = cp437("│");
  auto boxed = [&](std::string_view text) { return bar + " " + PADR(text, 16) + " " + bar; };
  const char* title = S.CURWIN == kItemWin     ? "Line-item Files"
                      : S.CURWIN == kFooterWin ? "Footer Files"
                                               : "Header Files";
  std::string underline;
  for (size_t i = 0; title[i]; ++i) underline += cp437("─");
  // PROW moves row on with each call, and the padding loops below rely on that to end.
  int row = 2;
  PROW(row, 1, cp437("┌──────────────────┐"));
  PROW(row, 1, boxed(title));
  PROW(row, 1,
       bar + " " + underline + std::string(16 - std::string_view(title).size(), ' ') + " " + bar);
  // The frame, title and underline take rows 2-4, so rows 5-11 show at most seven files; further
  // ones are left out.
  for (int f = 1; f <= S.WGNFILE[g] && f <= kMaxFiles && row < 12; ++f)
    PROW(row, 1, bar + " " + PADR(RESNAME(S.WGFILE(g, f), S.WGMARK(g, f)), 14) + "   " + bar);
  while (row < 12) PROW(row, 1, boxed(""));
  PROW(row, 1, cp437("├──────────────────┤"));
  PROW(row, 1, boxed("Other Resources"));
  PROW(row, 1, cp437("│ ───────────────  │"));
  PROW(row, 1, boxed("SYSTEM DEFAULTS"));
  if (!S.STYLE.empty()) PROW(row, 1, boxed(S.STYLE));
  if (S.CFCOUNT[g] > 0) PROW(row, 1, boxed("COMBINED FIELDS"));
  if (S.FORMCNT[g] > 0) PROW(row, 1, boxed("FORMULAS"));
  if (S.CURWIN == kFooterWin && S.CANTOTAL != 0) PROW(row, 1, boxed("LINE-ITEM TOTALS"));
  while (row < 24) PROW(row, 1, boxed(""));
  PROW(row, 1, cp437("└──────────────────┘"));
}

}  // namespace orv
