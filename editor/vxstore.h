// Form storage: the title file (one record per form: module code, program identifier, name,
// number) and the definition file (each page's item stream in 506-byte parts), the routines
// that write, read and delete a page, the form list, and the Form menu functions.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "editor-shared/orvbtrca.h"
#include "editor-shared/vxstate.h"
#include "editor/vxfuncs.h"

namespace orv {

constexpr int kDefnSlot = 15, kTitleSlot = 16;

// Key of definition record seq of a page: form number and (page - 1) x 1000 + seq.
std::string defnKey(int form, int page, int seq);

// The title key of a form name: module code, program identifier and name (2, 8, 40 bytes).
std::string titleKey(const VxState& S, std::string_view name);
// Begin, End or Abort Transaction (a btop operation); the record manager's status.
int FORMTRANS(int op);
// The next form number after the highest in the title file (open in its slot, key 0 after).
int NEXTFORM(VxState& S);

// Inserts BTDATA of a slot; the record manager's insert, or a stand-in that fails.
using RecordInsert = std::function<int(BtSlotTable& bt, int slot)>;

// The stamp of a stored page stream (a digest; a page not on file, "", has one too). LOADPAGE
// and the saves keep the stamp of the current page in PAGESTAMP.
std::string pageStamp(std::string_view stream);

// Replaces page PAGE of the form on file by the page in the block, in one record-manager
// transaction: a failed open, insert or commit reports it and leaves the page on file as it
// was. True when the page was written whole.
bool SAVEPAGE(VxState& S, int form, const RecordInsert& insert = BTINSERT);
// The stored stream of a page, 506 bytes a record up to the first missing record; the
// definition file is open in its slot.
std::string STREAMREAD(VxState& S, int form, int page);
// Deletes a page and writes the stream (a whole number of parts) as its records, with no
// transaction of its own; 0, or the sequence of the first record that could not be inserted.
int STREAMWRITE(VxState& S, int form, int page, const std::string& stream,
                const RecordInsert& insert = BTINSERT);
struct PageRead {
  int status = 0;        // of the open when it failed, else of the close
  bool read = false;     // the block holds the page asked for; nothing changed otherwise
  bool damaged = false;  // the stored page could not be read whole (see LOADSTREAM)
};
// Reads page `page` of the form into the block and loads its style sheet; a page without
// records is the reset page.
PageRead LOADPAGE(VxState& S, int form, int page);
// Deletes every record of a page, also those behind a missing one; the definition file is
// open in its slot.
void DELPAGE(VxState& S, int form, int page);

struct FormChoice {
  int number = 0;  // 0: nothing chosen or created
  std::string name;
};
// The "Save Form" dialog: asks for a name not yet used and creates the form's title record
// with the next form number.
FormChoice NEWTITLE(VxState& S);
// Lists the names of the first 50 titles and returns the form chosen.
FormChoice PICKFORM(VxState& S, std::string_view title, std::string_view prompt, int helpTopic);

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
