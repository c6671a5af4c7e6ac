// The text editor of one canvas window: applies a key to the window's text and cursor and
// says what has to be redrawn; it draws nothing itself.
#pragma once
#include <string_view>

#include "editor-shared/state_block.h"
#include "runtime/keys.h"

namespace orv {

// What WEDIT asks to be redrawn.
enum class WindowRedraw {
  None,      // the cursor moved inside the view, or nothing changed
  All,       // horizontal scroll or a jump: ruler and all three windows
  Line,      // the current line
  Inserted,  // a blank line went in at the cursor line
  Deleted,   // the cursor line was deleted
  Window,    // vertical scroll
};

// Applies key to window w at its cursor (TEXT, WPOS, HPOS, RULER tab stops, INSMODE); sets
// DIRTY when the text changes. Refused keys beep. Returns what has to be redrawn.
WindowRedraw WEDIT(VxState& S, int w, const Key& key);
// Puts the cursor of window w on line L, column C (kept inside the window and the canvas),
// scrolling the view only as far as it must.
void CURSORTO(VxState& S, int w, int L, int C);

}  // namespace orv
