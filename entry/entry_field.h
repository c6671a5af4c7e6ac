// The entry field: the one way the programs let the user type a value on the screen. A one-line
// text editor that may scroll inside a narrower window and can be suspended and resumed, a
// number editor over a format mask, and the parser that takes a number out of formatted text.
#pragma once
#include <string>
#include <string_view>

#include "entry/line_editor.h"
#include "runtime/help.h"
#include "screen/field_exit.h"

namespace orv {

// Edits a field of |length| characters shown in width columns at (row, col); a negative length
// finishes as soon as the last position is typed. mode: "!" refuses F2-F10, "@" finishes with
// them, "" suspends on them (mode becomes "+", the field stays as it is), "+" resumes the
// suspended edit. blankText is shown in the field's place when the result is all blanks.
// On a suspension text holds the edit as it stands, fill glyphs included.
EntryResult ENTRY(int row, int col, int width, int length, int kind, std::string_view initial,
                  Topic helpTopic, std::string& mode, std::string_view blankText);

// Edits a number through mask at (row, col), starting from input; sets output on every exit
// (not when the mask is empty) and returns how the field was left: F2-F10 beep, unless
// functionKeysFinish, when they leave it with their exit.
FieldExit NUMENTRY(int row, int col, std::string_view mask, double input, double& output,
                   Topic helpTopic, bool functionKeysFinish = false);

// The number in a formatted text: its characters "-.0123456789" read as a number; 0 if none.
double NUMPARSE(std::string_view text);

}  // namespace orv
