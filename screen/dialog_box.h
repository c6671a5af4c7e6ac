// The framed double-line box that every dialog is drawn in, with its drop shadow.
#pragma once
#include <string_view>

namespace orv {

// Draws a box at (|row|, |col|), lines blank inner lines, width columns in all, in the current
// pair (current again on return). col > 0: title in the top border, and a prompt section when
// there is a title or row < 0. col < 0: title centred on its own line, no prompt section.
void DRAWWIN(int row, int col, int lines, int width, std::string_view title);

}  // namespace orv
