// Form storage: the title file (one record per form: module code, program identifier, name,
// number) and the definition file (each page's item stream in 506-byte parts), the routines
// that write and delete a page, the form list, and the Form menu functions.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "editor-shared/file_slots.h"
#include "editor-shared/form_list.h"
#include "editor-shared/page_stream.h"
#include "editor-shared/state_block.h"
#include "editor/functions.h"

namespace orv {

// Begin, End or Abort Transaction; the record manager's status.
Status FORMTRANS(Op op);
// The next form number after the highest in the title file (open in its slot, key 0 after).
int NEXTFORM(VxState& S);

// Inserts BTDATA of a slot; the record manager's insert, or a stand-in that fails.
using RecordInsert = std::function<Status(BtSlotTable& bt, int slot)>;

// Replaces page PAGE of the form on file by the page in the block, in one record-manager
// transaction: a failed open, insert or commit reports it and leaves the page on file as it
// was. True when the page was written whole.
bool SAVEPAGE(VxState& S, int form, const RecordInsert& insert = BTINSERT);
// Deletes a page and writes the stream (a whole number of parts) as its records, with no
// transaction of its own; 0, or the sequence of the first record that could not be inserted.
int STREAMWRITE(VxState& S, int form, int page, const std::string& stream,
                const RecordInsert& insert = BTINSERT);
// Deletes every record of a page, also those behind a missing one; the definition file is
// open in its slot.
void DELPAGE(VxState& S, int form, int page);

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
