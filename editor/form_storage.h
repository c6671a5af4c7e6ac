// The Form menu functions of the designer over the form storage of forms/storage.h: the dialogs,
// the messages and the questions around its transactions.
#pragma once
#include <string>
#include <string_view>

#include "editor-shared/form_list.h"
#include "editor-shared/page_stream.h"
#include "editor-shared/state_block.h"
#include "editor/functions.h"

namespace orv {

// Replaces page PAGE of the form on file by the page in the block, in one record-manager
// transaction: a failed open, insert or commit reports it and leaves the page on file as it
// was. True when the page was written whole.
bool SAVEPAGE(VxState& S, int form, const RecordInsert& insert = BTINSERT);

// The "Save Form" dialog: asks for a name not yet used and creates the form's title record
// with the next form number.
FormChoice NEWTITLE(VxState& S);

// The Form menu functions and the page keys, as rows of the menu-function table. Save,
// Delete and Copy see inside their transaction when another station has changed or deleted
// the form since this one loaded it, and ask or say so.
EditResult FORMSAVE(VxState& S);
EditResult FORMLOAD(VxState& S);
EditResult FORMNEW(VxState& S);
EditResult FORMDELETE(VxState& S);
EditResult FORMCOPY(VxState& S);
EditResult PAGEONE(VxState& S);
EditResult PAGETWO(VxState& S);

}  // namespace orv
