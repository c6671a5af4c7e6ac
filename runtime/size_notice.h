// The notice shown while the terminal is smaller than the 80x25 screen: what it says, broken
// into the lines of the terminal it is shown on.
#pragma once
#include <string>
#include <vector>

namespace orv {

// The notice's lines from the top of a terminal of cols x rows, blank lines as empty strings,
// none wider than cols, no more than rows of them. leaving: Esc was pressed and the program
// asks a question before it ends.
std::vector<std::string> noticeLines(int cols, int rows, bool leaving);

}  // namespace orv
