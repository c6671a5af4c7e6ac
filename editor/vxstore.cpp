/*
 * Keeps forms in two Btrieve files: one record per form title with its number, and the pages as
 * records keyed by form, page and sequence number. Saving first gets a title and number when the
 * form has none, then replaces the page's records in a transaction. Functions that put another
 * page in memory ask about unsaved changes before they touch it; loading a form or changing the
 * page sets the name and numbers in the block after the read has worked. A returned nullopt goes
 * on editing the window, while a value leaves its edit loop.
 */
#include "editor/vxstore.h"

#include "editor-shared/vxcolor.h"
#include "editor-shared/vxdict.h"
#include "editor-shared/vxstyle.h"
#include "editor-shared/vxwin.h"
#include "editor/vxedit.h"
#include "editor-shared/vxform.h"
#include "editor-shared/vxpage.h"
#include "entry/orventry.h"
#include "runtime/btrv.h"
#include "runtime/bytes.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "runtime/text.h"
#include "screen/orvbmsml.h"
#include "screen/orvbounc.h"
#include "screen/orvcolor.h"
#include "screen/orverror.h"
#include "screen/orvprow.h"
#include "screen/orvwin.h"

namespace orv {
namespace {


void loadDefaults(VxState& S, int g) {
  WAITMSG("Loading Default Fields");
  DDFLOAD(S, defaultFile(g), g);
}

}  // namespace

int FORMTRANS(int op) {
  int status = 0;
  std::string key(64, ' '), data(128, ' ');
  BTRV(op, status, key, 0, data, kDefnSlot, 1);
  return status;
}

// Takes the number of the last record in key 1 order, stored right after the title key, and adds
// 1: 12 gives 13, an empty file 1. Key 0 is set again for lookups by title.
int NEXTFORM(VxState& S) {
  int number = 1;
  BTSETKEY(S.BT, kTitleSlot, 1);
  if (BTGETLAST(S.BT, kTitleSlot, 0) == 0) number = getI16(S.BT.BTDATA[kTitleSlot], 50) + 1;
  BTSETKEY(S.BT, kTitleSlot, 0);
  return number;
}

// The result is 0, or the sequence number of the record that could not be inserted. Whole parts
// are written, which is why the stream has to come padded: 1012 bytes make records 1 and 2. The
// old records go first, or a page that became shorter would keep its old tail.
int STREAMWRITE(VxState& S, int form, int page, const std::string& stream,
                const RecordInsert& insert) {
  DELPAGE(S, form, page);
  for (int seq = 1; static_cast<size_t>(seq) * kPagePart <= stream.size(); ++seq) {
    S.BT.BTDATA[kDefnSlot] = defnKey(form, page, seq) +
                             stream.substr(static_cast<size_t>(seq - 1) * kPagePart, kPagePart);
    if (insert(S.BT, kDefnSlot) != 0) return seq;
  }
  return 0;
}

// The page's records must be numbered from 1 without a gap, because the first number not found
// ends the loop. Each lookup also makes its record the current one, which is what a Btrieve delete
// removes.
void DELPAGE(VxState& S, int form, int page) {
  for (int seq = 1; seq <= kMaxSeq; ++seq) {
    if (BTGETEQ(S.BT, kDefnSlot, defnKey(form, page, seq), 0) != 0) break;
    BTDELETE(S.BT, kDefnSlot);
  }
}

bool SAVEPAGE(VxState& S, int form, const RecordInsert& insert) {
  if (BTOPEN(S.BT, kDefnSlot, 0, S.DEFNFILE, "") != 0) return false;
  // The old records go and the new ones come in one transaction: a save that fails half way
  // leaves the old page whole.
  if (int st = FORMTRANS(btop::BeginTransaction); st != 0) {
    ERRMSG("Unable to save form, page" + str(S.PAGE) + ".~~  Btrieve error" + str(st) + ".~");
    BTCLOSE(S.BT, kDefnSlot);
    return false;
  }
  bool written = true;
  if (int seq = STREAMWRITE(S, form, S.PAGE, PAGESTREAM(S), insert); seq != 0) {
    ERRMSG("Unable to save form record, page" + str(S.PAGE) + ".~~  Record index =" + str(seq) +
           ".~");
    written = false;
  }
  // Aborting brings back the records that STREAMWRITE deleted. A failed end counts as not written
  // too, so FORMSAVE leaves DIRTY alone.
  if (!written) {
    FORMTRANS(btop::AbortTransaction);
  } else if (int st = FORMTRANS(btop::EndTransaction); st != 0) {
    ERRMSG("Unable to save form, page" + str(S.PAGE) + ".~~  Btrieve error" + str(st) + ".~");
    written = false;
  }
  BTCLOSE(S.BT, kDefnSlot);
  return written;
}

// Number 0 in the result means cancelled or failed. The title goes to the file before the page
// does, so that the form has its number when the page records are keyed.
FormChoice NEWTITLE(VxState& S) {
  if (BTOPEN(S.BT, kTitleSlot, 0, S.TITLFILE, "") != 0) return {};
  SETCLR(clr::Menu);
  DRAWWIN(3, 3, 4, 54, "Save Form");
  PRINTAT(5, 6, "New form name:");
  std::string name;
  for (;;) {
    PROMPT(3, 3, "Esc=Cancel");
    std::string mode = "!";
    EntryResult r = ENTRY(7, 10, 40, 40, 0, "", 6, mode, "");
    if (r.exitCode == kExitEsc) {
      BTCLOSE(S.BT, kTitleSlot);
      return {};
    }
    name = rtrim(r.text);
    if (r.exitCode != kExitEnter || name.empty()) {
      BEEP();
      continue;
    }
    if (BTGETEQ(S.BT, kTitleSlot, titleKey(S, name), 0) == 0) {
      ERRMSG("Form name already used. Please~select a unique form name.~");
      continue;
    }
    break;
  }
  FormChoice made{NEXTFORM(S), name};
  S.BT.BTDATA[kTitleSlot] = titleKey(S, name) + mki(static_cast<int16_t>(made.number));
  if (int st = BTINSERT(S.BT, kTitleSlot); st != 0) {
    ERRMSG("Unable to save new Form title.~Btrieve error" + str(st) + ".~");
    made = {};
  }
  BTCLOSE(S.BT, kTitleSlot);
  return made;
}

EditResult FORMSAVE(VxState& S) {
  if (S.FORMID == 0) {
    FormChoice made = NEWTITLE(S);
    if (made.number == 0) return std::nullopt;
    // Kept even if the page write below fails: the title is on file by now, and the next try uses
    // this number without asking for a name.
    S.FORMID = static_cast<int16_t>(made.number);
    S.FORMNAME = made.name;
    WINTITLES(S);
  }
  WAITMSG("Saving Form, page" + str(S.PAGE));
  // A page that did not reach the file keeps its unsaved mark.
  if (SAVEPAGE(S, S.FORMID)) S.DIRTY = 0;
  return std::nullopt;
}

EditResult FORMLOAD(VxState& S) {
  if (ASKSAVE(S)) return std::nullopt;
  FormChoice pick = PICKFORM(S, "Load Form Definition", "Please select a Form to load", 5);
  if (pick.number == 0) return std::nullopt;
  WAITMSG("Loading Form, page 1");
  const PageRead r = LOADPAGE(S, pick.number, 1);
  if (!r.read) {
    // Nothing was read: the page in memory keeps its own name and number, so that a later
    // save cannot write it over the chosen form.
    ERRMSG("An error was encountered during file loading.~");
    return std::nullopt;
  }
  S.FORMID = static_cast<int16_t>(pick.number);
  S.FORMNAME = pick.name;
  S.PAGE = 1;
  S.DIRTY = 0;
  if (r.status != 0) ERRMSG("An error was encountered during file loading.~");
  return 2;
}

EditResult FORMNEW(VxState& S) {
  if (ASKSAVE(S)) return std::nullopt;
  // Number 0 makes the first save ask for a title.
  S.FORMID = 0;
  S.FORMNAME = "Untitled";
  DEFGEOM(S);
  CLEARFORM(S);
  WAITMSG("Loading Default Fields");
  DDFLOAD(S, defaultFile(1), 1);
  DDFLOAD(S, defaultFile(2), 2);
  S.DIRTY = 0;
  return 2;
}

EditResult FORMDELETE(VxState& S) {
  FormChoice pick = PICKFORM(S, "Delete Form Definition", "Please select a Form to delete", 7);
  if (pick.number == 0) return std::nullopt;
  if (BTOPEN(S.BT, kDefnSlot, 0, S.DEFNFILE, "") != 0) return std::nullopt;
  WAITMSG("Deleting Form");
  // Both pages go together or not at all.
  const bool together = FORMTRANS(btop::BeginTransaction) == 0;
  DELPAGE(S, pick.number, 1);
  DELPAGE(S, pick.number, 2);
  if (together && FORMTRANS(btop::EndTransaction) != 0) {
    // The pages are still there: the title stays with them, or the next new form, which may
    // get this number again, would find them.
    BTCLOSE(S.BT, kDefnSlot);
    ERRMSG("Unable to delete Form " + pick.name + ".~");
    return std::nullopt;
  }
  BTCLOSE(S.BT, kDefnSlot);
  if (BTOPEN(S.BT, kTitleSlot, 0, S.TITLFILE, "") != 0) return std::nullopt;
  if (BTGETEQ(S.BT, kTitleSlot, titleKey(S, pick.name), 0) == 0) BTDELETE(S.BT, kTitleSlot);
  // The form being edited was deleted, but its page is still in memory: it becomes an untitled,
  // unsaved one, and the next save asks for a name.
  if (pick.name == rtrim(S.FORMNAME)) {
    S.FORMID = 0;
    S.FORMNAME = "Untitled";
    S.DIRTY = -1;
  }
  BTCLOSE(S.BT, kTitleSlot);
  return std::nullopt;
}

// Fills the page in memory from a page of the chosen form. Name, number and page number are not
// set here, so a later save goes to the current form.
EditResult FORMCOPY(VxState& S) {
  for (;;) {
    FormChoice pick = PICKFORM(S, "Copy Form Definition", "Please select a Form to copy", 8);
    if (pick.number == 0) return std::nullopt;
    PROMPT(25, 1, "Please select page from form to copy|Esc=Back up");
    const int page =
        BOUNCEL(4, 10, kMessageStyle, "Copy from form: " + pick.name, "Page One,Page Two (detail)",
                9, S.PAGE == 2 ? "Page Two (detail)" : "Page One");
    // Esc in the page list goes back to the list of forms.
    if (page == 0) continue;
    if (ASKSAVE(S)) return std::nullopt;
    WAITMSG("Copying page" + str(page) + " from " + pick.name);
    if (LOADPAGE(S, pick.number, page).status != 0)
      ERRMSG("An error was encountered during file loading.~");
    S.DIRTY = -1;
    return 2;
  }
}

namespace {

// Ctrl-PgDn and Ctrl-PgUp: the other page of the form, read from the file.
EditResult changePage(VxState& S, int page) {
  if (S.PAGE == page) {
    BEEP();
    return std::nullopt;
  }
  if (ASKSAVE(S)) return std::nullopt;
  WAITMSG("Loading Form, page" + str(page));
  if (!LOADPAGE(S, S.FORMID, page).read) {
    // The page in memory is still the other one: it must not be saved as this page.
    ERRMSG("An error was encountered during file loading.~");
    return std::nullopt;
  }
  S.PAGE = static_cast<int16_t>(page);
  // A page without files in a group gets that group's default; DIRTY is cleared afterwards, so
  // this does not count as an unsaved change.
  if (S.WGNFILE[1] == 0) loadDefaults(S, 1);
  if (S.WGNFILE[2] == 0) loadDefaults(S, 2);
  S.DIRTY = 0;
  return 2;
}

}  // namespace

EditResult PAGEONE(VxState& S) {
  return changePage(S, 1);
}
EditResult PAGETWO(VxState& S) {
  return changePage(S, 2);
}

}  // namespace orv
