// The resource window: a panel in columns 1-20 that lists what the current window can draw on
// (its group's data files and the other resources in use). Shown only while RESWIN is 1.
#pragma once
#include <string>
#include <string_view>

#include "editor-shared/state_block.h"

namespace orv {

// Draws the panel on rows 2-24 when RESWIN is 1; nothing otherwise.
void DRAWRES(const VxState& S);
// Display form of a group file: the name up to its "-" (8 characters when there is none or it
// leads), with a leading blank for a joined file (marker beginning with "J").
std::string RESNAME(std::string_view fileName, std::string_view marker);

}  // namespace orv
