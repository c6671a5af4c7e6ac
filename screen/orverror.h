// The modal message window: a framed message in the middle of the screen, closed with Esc,
// with the screen put back exactly as it was.
#pragma once
#include <string_view>

namespace orv {

// Shows message, whose lines each end with "~" (text after the last "~" is not shown), and
// waits for Esc, beeping on show and after every other key. An empty message does nothing.
void ERRMSG(std::string_view message);

}  // namespace orv
