// The keys of the canvas edit loop, bound through one table as the loop's actions: the carried
// data element (pick-up, put-down, drop, parameters), the page keys, undo and redo, leaving the
// window. A key the table does not take goes to the menu bar and then to the window text editor.
#pragma once
#include <string>

#include "editor-shared/function_codes.h"
#include "editor-shared/state_block.h"
#include "editor/undo_steps.h"
#include "runtime/keys.h"

namespace orv {

// What an action did with its key.
enum class Reaction {
  Handled,  // done; the loop reads the next key
  Ignored,  // not this action's key in this state: the menu bar and the text editor get it
  Leave,    // the window edit ends with CanvasEdit::leave
  Redraw,   // done, and the canvas is drawn again whole
};

// The window being edited as the actions see it.
struct CanvasEdit {
  VxState& S;
  int w;           // the window, CURWIN when the edit began
  CanvasSteps st;  // what is not yet a step of the history
  VxSpot here;     // the cursor when the key was read
  LoopCode leave = LoopCode::Next;
};

// Acts on one key: the bound action first, then the menu bar, then the window text editor.
Reaction CANVASKEY(CanvasEdit& e, const Key& key);

// The note of the last undo or redo ("Undone: typing") on line 25 until the next key; false
// when there is none. clearNote forgets it; true when there was one.
bool showNote();
bool clearNote();

}  // namespace orv
