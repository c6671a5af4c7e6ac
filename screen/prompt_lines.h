// Prompt lines: the markup of prompt texts, the prompt section of a box or the status line,
// and the row-by-row writer the boxes are drawn with.
#pragma once
#include <string>
#include <string_view>

namespace orv {

// Display form of prompt markup: "|" is " │ ", "~U" "~D" "~L" "~R" "~H" "~V" are arrows.
std::string PRMTTEXT(std::string_view source);
// Writes text on the prompt line of the box whose top-left corner is (row, col), centred in
// reversed colours; (25, 1) is the status line. Draws nothing when no box bottom is found.
void PROMPT(int row, int col, std::string_view text);
// Writes text at (row, col) in the current pair and moves row to the next line.
void PROW(int& row, int col, std::string_view text);

}  // namespace orv
