// The edit loop of the current canvas window: it draws the window, shows the carried data
// element at the cursor, reads each key and hands it to the canvas's key table; the loop ends
// with a window-loop code.
#pragma once
#include <string>

#include "editor-shared/function_codes.h"
#include "editor-shared/state_block.h"
#include "editor/window_editor.h"

namespace orv {

// The text the menu bar shows on its right.
inline constexpr const char* kMenuRight = "\xb3 VANTORIX 6 \xb3 F1=Help";

// Edits window CURWIN until it is left, with the window-loop code of how it was left (EditCurrent
// when an undo or redo took the cursor to another window). Every change ends up recorded as a
// step of the page's history; Alt-U and Alt-R undo and redo them.
LoopCode EDITWIN(VxState& S);
// The text line of window w and the canvas column under the cursor (both from 1).
int cursorLine(const VxState& S, int w);
int cursorCol(const VxState& S);
// rec becomes the active element the cursor carries, with the help line on line 25.
void holdElem(VxState& S, std::string rec);
// Draws what a redraw code of the window text editor asks for window w.
void REDRAW(const VxState& S, int w, WindowRedraw code);
// Menu bar, ruler, resource window, the three windows, the shade below them and line 25.
void FULLREDRAW(const VxState& S);
// Ruler rows 2 and 3 through the view.
void DRAWRULER(const VxState& S);
// Line 25: the element help while an element is active, else the form name and page.
void DRAWLINE25(const VxState& S);

}  // namespace orv
