// The options file VXCONFIG: record 1 of 512 bytes with the 13 colour pairs of the editor's
// schemes, then RESWIN, OVERHANG and ANCHOR as 16-bit integers, zero-padded.
#pragma once
#include "editor-shared/state_block.h"

namespace orv {

constexpr int kOptRecord = 512;

// RESWIN = 1, OVERHANG = 0, then the file CONFIGFILE when it exists: colours and the three
// options (ANCHOR keeps its value without a file). A file too short for the options is ignored.
void OPTLOAD(VxState& S);
// Writes record 1 of CONFIGFILE, creating the file; false when it cannot be written.
bool OPTSAVE(const VxState& S);

}  // namespace orv
