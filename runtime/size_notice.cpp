/*
 * Words the notice with the needed and the present size, then breaks it at blanks into lines for
 * the terminal at hand. The notice takes the rows first, and the Esc hint gets what is left.
 */
#include "runtime/size_notice.h"

#include <algorithm>

#include "runtime/screen.h"

namespace orv {

std::vector<std::string> noticeLines(int cols, int rows, bool leaving) {
  std::string text = "This program needs a terminal of at least " + std::to_string(kCols) +
                     " columns and " + std::to_string(kRows) + " lines; this one has " +
                     std::to_string(cols) + " columns and " + std::to_string(rows) +
                     " lines. Please enlarge the window.";
  std::vector<std::string> lines;
  size_t pos = 0, width = static_cast<size_t>(std::max(cols, 1));
  while (pos < text.size() && static_cast<int>(lines.size()) < rows) {
    size_t n = std::min(width, text.size() - pos);
    if (pos + n < text.size()) {  // break at a blank when one is near
      size_t sp = text.rfind(' ', pos + n);
      // The blank at the break is consumed here and may lie one past the width: at 41 columns the
      // first line ends in "least", the blank is at index 41 and n becomes 42, which the cut below
      // brings back to 41.
      if (sp != std::string::npos && sp > pos) n = sp - pos + 1;
    }
    std::string line = text.substr(pos, std::min(n, width));
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
    pos += n;
  }
  // The blank line goes in when a row remains after it for the hint.
  if (static_cast<int>(lines.size()) + 1 < rows) lines.emplace_back();
  // After Esc a key read still waits: the program asks something before it ends.
  std::string leave =
      leaving ? "Esc=Exit (a question comes first: please enlarge the window)" : "Esc=Exit";
  if (static_cast<int>(lines.size()) < rows) lines.push_back(leave.substr(0, width));
  return lines;
}

}  // namespace orv
