// The run-time's own framed windows (help, error displays): drawn with PRINTAT, below the
// screen library, which builds on the run-time.
#pragma once
#include <string_view>

namespace orv {

// A double frame from (top, left) to (bottom, right), inside blank, in the current pair.
void rtFrame(int top, int left, int bottom, int right);
// text centred between left and right on row (over a frame's border, for instance).
void rtCentre(int row, int left, int right, std::string_view text);

}  // namespace orv
