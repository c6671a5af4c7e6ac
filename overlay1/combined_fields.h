// The combined-field editor: the dialog "Combine fields" over the definitions in CF (their
// records are forms/combined.h's), each with an entry of its own in the group's field list.
#pragma once
#include <string>
#include <string_view>

#include "editor-shared/state_block.h"
#include "forms/combined.h"

namespace orv {

// "Yes" for chr(1), "No " for chr(2), three blanks otherwise.
std::string YESNO(std::string_view flag);
// Outside min..max: the range message, and true.
bool RANGECHK(int min, int max, int value);

// The combined-field editor over the current window group CURGRP.
void COMBINE(VxState& S);

}  // namespace orv
