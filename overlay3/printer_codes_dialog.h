// The "Edit Printer Codes" dialog: the codes a printed form sends to each printer of the
// product, typed and checked code by code.
#pragma once
#include <string>
#include <string_view>

#include "editor-shared/printer_codes.h"
#include "editor-shared/state_block.h"

namespace orv {

// The "Edit Printer Codes" dialog, printer after printer until Esc at the printer list.
void PRNCODES(VxState& S);

}  // namespace orv
