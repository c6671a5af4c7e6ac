// The text editor of one canvas window: applies a key to the window's text and cursor and
// says what has to be redrawn; it draws nothing itself.
#pragma once
#include <string_view>

#include "editor-shared/state_block.h"
#include "runtime/keys.h"

namespace orv {

// Redraw requests returned by WEDIT.
enum WeditCode {
  kRedrawNone = 0,      // the cursor moved inside the view, or nothing changed
  kRedrawAll = 1,       // horizontal scroll or a jump: ruler and all three windows
  kRedrawLine = 2,      // the current line
  kRedrawInserted = 3,  // a blank line went in at the cursor line
  kRedrawDeleted = 4,   // the cursor line was deleted
  kRedrawWindow = 5,    // vertical scroll
};

// Applies key to window w at its cursor (TEXT, WPOS, HPOS, RULER tab stops, INSMODE); sets
// DIRTY when the text changes. Refused keys beep. Returns the redraw request.
int WEDIT(VxState& S, int w, const Key& key);
// Puts the cursor of window w on line L, column C (kept inside the window and the canvas),
// scrolling the view only as far as it must.
void CURSORTO(VxState& S, int w, int L, int C);

}  // namespace orv
