// The canvas windows on screen: their layout on rows 4 to 24 from the line counts, the title
// texts and the ruler, and the drawing of title bars, text lines and placed data elements.
#pragma once
#include <string_view>

#include "editor-shared/state_block.h"
#include "forms/page.h"

namespace orv {

// Window area: 18 text lines and the three title bars on rows 4 to 24.
constexpr int kWinAreaLines = 18, kWinAreaTop = 4, kMinSqueezed = 6;

// LEFTCOL, VIEWW, MAXCOL, WINLEN, WINVIS, WINROW from the line counts; window lines padded to
// MAXCOL blanks, lines beyond a window emptied; scroll and cursor positions home.
void WINLAYOUT(VxState& S);
// WSTATE marks CURWIN current, CURGRP follows it.
void WINSTATE(VxState& S);
// WDESC(1..3) from the line counts.
void WINTITLES(VxState& S);
// The mark of a tab stop in RULER(1).
// RULER(1) without tab stops and RULER(2) numbering every tenth column.
void RULERINIT(VxState& S);

// Title bar of window w at WINROW(w).
void DRAWTITLE(const VxState& S, int w);
// The window line under the cursor.
void DRAWLINE(const VxState& S, int w);
// All visible lines of window w.
void DRAWTEXT(const VxState& S, int w);
// One element record over the window text, clipped to the view; the part beyond the print
// length (the field name overhang) only when overhang is not 0.
void DRAWELEM(const VxState& S, int w, std::string_view elem, int overhang);

}  // namespace orv
