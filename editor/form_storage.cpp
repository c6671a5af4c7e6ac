#include "editor/form_storage.h"

#include <cstdint>

#include "base/bytes.h"
#include "base/sha256.h"
#include "base/text.h"
#include "editor-shared/canvas_windows.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/form.h"
#include "editor-shared/form_check.h"
#include "editor-shared/help_topics.h"
#include "editor-shared/page_stream.h"
#include "editor-shared/style_sheets.h"
#include "editor/undo.h"
#include "editor/vxedit.h"
#include "entry/entry_field.h"
#include "recman/btrv.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "screen/color_schemes.h"
#include "screen/dialog_box.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/prompt_lines.h"
#include "screen/shortlist.h"

namespace orv {
namespace {

void loadDefaults(VxState& S, int g) {
  WAITMSG("Loading Default Fields");
  DDFLOAD(S, defaultFile(g), g);
}

}  // namespace

Status FORMTRANS(Op op) {
  Status status = Status::Ok;
  std::string key(64, ' '), data(128, ' ');
  BTRV(op, status, key, 0, data, kDefnSlot, 1);
  return status;
}

int NEXTFORM(VxState& S) {
  int number = 1;
  BTSETKEY(S.BT, kTitleSlot, 1);
  if (BTGETLAST(S.BT, kTitleSlot, Lock::None) == Status::Ok)
    number = getI16(S.BT.BTDATA[kTitleSlot], kTitleForm) + 1;
  BTSETKEY(S.BT, kTitleSlot, 0);
  return number;
}

int STREAMWRITE(VxState& S, int form, int page, const std::string& stream,
                const RecordInsert& insert) {
  DELPAGE(S, form, page);
  for (int seq = 1; static_cast<size_t>(seq) * kPagePart <= stream.size(); ++seq) {
    S.BT.BTDATA[kDefnSlot] = defnKey(form, page, seq) +
                             stream.substr(static_cast<size_t>(seq - 1) * kPagePart, kPagePart);
    if (insert(S.BT, kDefnSlot) != Status::Ok) return seq;
  }
  return 0;
}

void DELPAGE(VxState& S, int form, int page) {
  // Every record of the page goes, also those behind a missing one: a save that follows must
  // find the page's indexes free.
  const std::string first = defnKey(form, page, 1);
  for (int n = 0; n < kMaxSeq; ++n) {
    if (BTGETGE(S.BT, kDefnSlot, first, Lock::None) != Status::Ok) break;
    const std::string& rec = S.BT.BTDATA[kDefnSlot];
    if (getI16(rec, kDefnForm) != form || getI16(rec, kDefnIndex) > (page - 1) * 1000 + kMaxSeq)
      break;
    (void)BTDELETE(S.BT, kDefnSlot);
  }
}

namespace {

// What a save found and did.
enum class Saved { Written, Failed, Changed };
enum class SaveMode {
  Plain,      // write the page
  Check,      // stop with Changed when the page or the title on file is not what was loaded
  Overwrite,  // write the page, giving the form its title back when another station deleted it
};

void closeForms(VxState& S) {
  for (int slot : {kDefnSlot, kTitleSlot})
    if (S.BT.BTISOPEN[slot]) (void)BTCLOSE(S.BT, slot);
}

// The title file holds form number form under name (the title file open in its slot).
bool titleHolds(VxState& S, std::string_view name, int form) {
  return BTGETEQ(S.BT, kTitleSlot, titleKey(S, name), Lock::None) == Status::Ok &&
         getI16(S.BT.BTDATA[kTitleSlot], kTitleForm) == form;
}

// Puts back the title of a form deleted at another station; false (reported) when its name
// or number has been taken meanwhile.
bool restoreTitle(VxState& S, int form) {
  BTSETKEY(S.BT, kTitleSlot, 1);
  const bool numberUsed = BTGETEQ(S.BT, kTitleSlot, mki(form), Lock::None) == Status::Ok;
  BTSETKEY(S.BT, kTitleSlot, 0);
  if (numberUsed || BTGETEQ(S.BT, kTitleSlot, titleKey(S, S.FORMNAME), Lock::None) == Status::Ok) {
    ERRMSG("Form name already used. Please~select a unique form name.~");
    return false;
  }
  S.BT.BTDATA[kTitleSlot] = titleKey(S, S.FORMNAME) + mki(form);
  if (Status st = BTINSERT(S.BT, kTitleSlot); st != Status::Ok) {
    ERRMSG("Unable to save new Form title.~Btrieve error" + str(statusNumber(st)) + ".~");
    return false;
  }
  return true;
}

// Replaces page PAGE of the form on file in one transaction; the check of the page and its
// title runs inside it, so no other station can save between the check and the write.
Saved writePage(VxState& S, int form, const RecordInsert& insert, SaveMode mode) {
  if (BTOPEN(S.BT, kDefnSlot, 0, S.DEFNFILE, "") != Status::Ok) return Saved::Failed;
  if (mode != SaveMode::Plain && BTOPEN(S.BT, kTitleSlot, 0, S.TITLFILE, "") != Status::Ok) {
    closeForms(S);
    return Saved::Failed;
  }
  // The old records go and the new ones come in one transaction: a save that fails half way
  // leaves the old page whole.
  if (Status st = FORMTRANS(Op::BeginTransaction); st != Status::Ok) {
    ERRMSG("Unable to save form, page" + str(S.PAGE) + ".~~  Btrieve error" +
           str(statusNumber(st)) + ".~");
    closeForms(S);
    return Saved::Failed;
  }
  Saved result = Saved::Written;
  const std::string stream = PAGESTREAM(S);
  if (mode == SaveMode::Check &&
      (!titleHolds(S, S.FORMNAME, form) || pageStamp(STREAMREAD(S, form, S.PAGE)) != S.PAGESTAMP)) {
    result = Saved::Changed;
  } else if (mode == SaveMode::Overwrite && !titleHolds(S, S.FORMNAME, form) &&
             !restoreTitle(S, form)) {
    result = Saved::Failed;
  } else if (int seq = STREAMWRITE(S, form, S.PAGE, stream, insert); seq != 0) {
    ERRMSG("Unable to save form record, page" + str(S.PAGE) + ".~~  Record index =" + str(seq) +
           ".~");
    result = Saved::Failed;
  }
  if (result != Saved::Written) {
    (void)FORMTRANS(Op::AbortTransaction);
  } else if (Status st = FORMTRANS(Op::EndTransaction); st != Status::Ok) {
    ERRMSG("Unable to save form, page" + str(S.PAGE) + ".~~  Btrieve error" +
           str(statusNumber(st)) + ".~");
    result = Saved::Failed;
  } else {
    S.PAGESTAMP = pageStamp(stream);
  }
  closeForms(S);
  return result;
}

// Save under a new name: the "Save Form" dialog, then the page to the new form.
Saved saveAsNew(VxState& S) {
  FormChoice made = NEWTITLE(S);
  if (made.number == 0) return Saved::Failed;
  S.FORMID = made.number;
  S.FORMNAME = made.name;
  WINTITLES(S);
  WAITMSG("Saving Form, page" + str(S.PAGE));
  return writePage(S, S.FORMID, BTINSERT, SaveMode::Plain);
}

// A page that could not be read whole is in memory as far as it could be read, and marked
// changed: a save writes it whole again.
void damaged(VxState& S, std::string_view form, int page) {
  ERRMSG("Form " + std::string(form) + ", page" + str(page) +
         "~could not be read whole. It is loaded as far~as it could be read; a save writes the~"
         "whole page again.~");
  S.DIRTY = -1;
}

constexpr std::string_view kChangedElsewhere =
    "This form was changed at another station after you loaded it.";

}  // namespace

bool SAVEPAGE(VxState& S, int form, const RecordInsert& insert) {
  return writePage(S, form, insert, SaveMode::Plain) == Saved::Written;
}

FormChoice NEWTITLE(VxState& S) {
  if (BTOPEN(S.BT, kTitleSlot, 0, S.TITLFILE, "") != Status::Ok) return {};
  SETCLR(clr::Menu);
  DRAWWIN(3, 3, 4, 54, "Save Form");
  PRINTAT(5, 6, "New form name:");
  std::string name;
  for (;;) {
    PROMPT(3, 3, "Esc=Cancel");
    std::string mode = "!";
    EntryResult r = ENTRY(7, 10, 40, 40, 0, "", vxtopic::NewFormName, mode, "");
    if (r.exitCode == FieldExit::Escaped) {
      (void)BTCLOSE(S.BT, kTitleSlot);
      return {};
    }
    name = rtrim(r.text);
    if (r.exitCode != FieldExit::Accepted || name.empty()) {
      BEEP();
      continue;
    }
    if (BTGETEQ(S.BT, kTitleSlot, titleKey(S, name), Lock::None) == Status::Ok) {
      ERRMSG("Form name already used. Please~select a unique form name.~");
      continue;
    }
    break;
  }
  FormChoice made{NEXTFORM(S), name};
  // Form numbers are 16-bit in the title and definition keys: past the last one none is left.
  if (made.number > INT16_MAX) {
    ERRMSG("Unable to save new Form title.~No form number is left.~");
    (void)BTCLOSE(S.BT, kTitleSlot);
    return {};
  }
  S.BT.BTDATA[kTitleSlot] = titleKey(S, name) + mki(made.number);
  if (Status st = BTINSERT(S.BT, kTitleSlot); st != Status::Ok) {
    ERRMSG("Unable to save new Form title.~Btrieve error" + str(statusNumber(st)) + ".~");
    made = {};
  }
  (void)BTCLOSE(S.BT, kTitleSlot);
  return made;
}

EditResult FORMSAVE(VxState& S) {
  // A page that breaks the designer's rules would be stored unprintable and unreadable by
  // vxform: nothing is written, and the page keeps its unsaved mark.
  if (const std::vector<std::string> faults = FORMCHECK(S); !faults.empty()) {
    ERRMSG(SAVEREFUSAL(faults));
    return std::nullopt;
  }
  Saved r = Saved::Failed;
  if (S.FORMID == 0) {
    r = saveAsNew(S);
  } else {
    WAITMSG("Saving Form, page" + str(S.PAGE));
    r = writePage(S, S.FORMID, BTINSERT, SaveMode::Check);
    if (r == Saved::Changed) {
      const int choice =
          BOUNCEL(9, 12, kMessageStyle, kChangedElsewhere, "Save under a new name,Overwrite,Cancel",
                  vxtopic::ChangedElsewhere, "");
      if (choice == 1) {
        r = saveAsNew(S);
      } else if (choice == 2) {
        WAITMSG("Saving Form, page" + str(S.PAGE));
        r = writePage(S, S.FORMID, BTINSERT, SaveMode::Overwrite);
      }
    }
  }
  // A page that did not reach the file keeps its unsaved mark.
  if (r == Saved::Written) S.DIRTY = 0;
  return std::nullopt;
}

EditResult FORMLOAD(VxState& S) {
  if (ASKSAVE(S)) return std::nullopt;
  FormChoice pick =
      PICKFORM(S, "Load Form Definition", "Please select a Form to load", vxtopic::LoadForm);
  if (pick.number == 0) return std::nullopt;
  WAITMSG("Loading Form, page 1");
  const PageRead r = LOADPAGE(S, pick.number, 1);
  if (!r.read) {
    // Nothing was read: the page in memory keeps its own name and number, so that a later
    // save cannot write it over the chosen form.
    ERRMSG("An error was encountered during file loading.~");
    return std::nullopt;
  }
  S.FORMID = pick.number;
  S.FORMNAME = pick.name;
  S.PAGE = 1;
  S.DIRTY = 0;
  if (r.status != Status::Ok) ERRMSG("An error was encountered during file loading.~");
  if (r.damaged) damaged(S, pick.name, 1);
  HISTRESET(S);
  return LoopCode::Restart;
}

EditResult FORMNEW(VxState& S) {
  if (ASKSAVE(S)) return std::nullopt;
  S.FORMID = 0;
  S.FORMNAME = "Untitled";
  S.PAGESTAMP.clear();
  DEFGEOM(S);
  CLEARFORM(S);
  WAITMSG("Loading Default Fields");
  DDFLOAD(S, defaultFile(1), 1);
  DDFLOAD(S, defaultFile(2), 2);
  S.DIRTY = 0;
  HISTRESET(S);
  return LoopCode::Restart;
}

namespace {

enum class Deleted { Done, Failed, Changed, Gone };

// Deletes both pages and the title of a form in one transaction, after checking inside it
// that the title is still the one chosen and, for the form in memory when check is set, that
// its page is still the one loaded.
Deleted deleteForm(VxState& S, const FormChoice& pick, bool check) {
  if (BTOPEN(S.BT, kDefnSlot, 0, S.DEFNFILE, "") != Status::Ok) return Deleted::Failed;
  if (BTOPEN(S.BT, kTitleSlot, 0, S.TITLFILE, "") != Status::Ok) {
    closeForms(S);
    return Deleted::Failed;
  }
  if (FORMTRANS(Op::BeginTransaction) != Status::Ok) {
    closeForms(S);
    ERRMSG("Unable to delete Form " + pick.name + ".~");
    return Deleted::Failed;
  }
  Deleted result = Deleted::Done;
  if (!titleHolds(S, pick.name, pick.number)) {
    result = Deleted::Gone;
  } else if (check && pick.number == S.FORMID &&
             pageStamp(STREAMREAD(S, pick.number, S.PAGE)) != S.PAGESTAMP) {
    result = Deleted::Changed;
  } else {
    DELPAGE(S, pick.number, 1);
    DELPAGE(S, pick.number, 2);
    if (titleHolds(S, pick.name, pick.number)) (void)BTDELETE(S.BT, kTitleSlot);
  }
  if (result != Deleted::Done) {
    (void)FORMTRANS(Op::AbortTransaction);
  } else if (FORMTRANS(Op::EndTransaction) != Status::Ok) {
    ERRMSG("Unable to delete Form " + pick.name + ".~");
    result = Deleted::Failed;
  }
  closeForms(S);
  return result;
}

constexpr std::string_view kGoneElsewhere = "This form was deleted at another station.~";

}  // namespace

EditResult FORMDELETE(VxState& S) {
  FormChoice pick =
      PICKFORM(S, "Delete Form Definition", "Please select a Form to delete", vxtopic::DeleteForm);
  if (pick.number == 0) return std::nullopt;
  WAITMSG("Deleting Form");
  Deleted r = deleteForm(S, pick, true);
  if (r == Deleted::Changed &&
      BOUNCEL(9, 12, kMessageStyle, kChangedElsewhere, "Delete it anyway,Cancel",
              vxtopic::ChangedElsewhere, "") == 1) {
    WAITMSG("Deleting Form");
    r = deleteForm(S, pick, false);
  }
  if (r == Deleted::Gone) ERRMSG(kGoneElsewhere);
  if (r == Deleted::Done && pick.name == rtrim(S.FORMNAME)) {
    S.FORMID = 0;
    S.FORMNAME = "Untitled";
    S.DIRTY = -1;
  }
  HISTRESET(S);
  return std::nullopt;
}

EditResult FORMCOPY(VxState& S) {
  for (;;) {
    FormChoice pick =
        PICKFORM(S, "Copy Form Definition", "Please select a Form to copy", vxtopic::CopyForm);
    if (pick.number == 0) return std::nullopt;
    PROMPT(25, 1, "Please select page from form to copy|Esc=Back up");
    const int page =
        BOUNCEL(4, 10, kMessageStyle, "Copy from form: " + pick.name, "Page One,Page Two (detail)",
                vxtopic::PageToCopy, S.PAGE == 2 ? "Page Two (detail)" : "Page One");
    if (page == 0) continue;
    if (ASKSAVE(S)) return std::nullopt;
    WAITMSG("Copying page" + str(page) + " from " + pick.name);
    // The copy is read aside: a form deleted at another station meanwhile (its number perhaps
    // given to a new form) is not copied. The page on file stays what this station loaded.
    VxState copy = S;
    const PageRead r = LOADPAGE(copy, pick.number, page);
    bool held = false;
    if (BTOPEN(S.BT, kTitleSlot, 0, S.TITLFILE, "") == Status::Ok) {
      held = titleHolds(S, pick.name, pick.number);
      (void)BTCLOSE(S.BT, kTitleSlot);
    }
    if (r.read && !held) {
      ERRMSG(kGoneElsewhere);
      return std::nullopt;
    }
    if (r.read) {
      copy.PAGESTAMP = S.PAGESTAMP;
      copy.BT = S.BT;
      S = std::move(copy);
    }
    if (r.status != Status::Ok) ERRMSG("An error was encountered during file loading.~");
    if (r.damaged) damaged(S, pick.name, page);
    S.DIRTY = -1;  // the copied page is a step of the history: undo gives the page back
    return LoopCode::Restart;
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
  const PageRead r = LOADPAGE(S, S.FORMID, page);
  if (!r.read) {
    // The page in memory is still the other one: it must not be saved as this page.
    ERRMSG("An error was encountered during file loading.~");
    return std::nullopt;
  }
  S.PAGE = page;
  if (S.WGNFILE[1] == 0) loadDefaults(S, 1);
  if (S.WGNFILE[2] == 0) loadDefaults(S, 2);
  S.DIRTY = 0;
  if (r.damaged) damaged(S, rtrim(S.FORMNAME), page);
  HISTRESET(S);
  return LoopCode::Restart;
}

}  // namespace

EditResult PAGEONE(VxState& S) {
  return changePage(S, 1);
}
EditResult PAGETWO(VxState& S) {
  return changePage(S, 2);
}

}  // namespace orv
