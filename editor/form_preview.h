// Form / Preview ...: the form being edited, saved or not, printed with the data of an invoice
// chosen from those on file and shown a page at a time by the printer's preview, after which
// the canvas, the block and the form files are as they were.
#pragma once
#include "editor-shared/state_block.h"
#include "editor/functions.h"

namespace orv {

// Lists the invoices of the header windows' data file; the one chosen is printed through the
// page in the block and the form's other page as stored, by vxprint's preview. Reports what
// stands in the way in a message window; changes nothing of S.
EditResult FORMPREVIEW(VxState& S);

}  // namespace orv
