#include "editor/form_storage.h"

#include <cstdint>

#include "base/bytes.h"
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

enum class Saved { Written, Failed, Changed };

// Says why a storage routine stopped where its step alone tells (an open, a title); false for
// the steps each caller words itself.
bool reported(const Stored& r) {
  switch (r.step) {
    case Stored::Open:
      OPENFAILED(r.file, statusNumber(r.status));
      return true;
    case Stored::Title:
      ERRMSG("Form name already used. Please~select a unique form name.~");
      return true;
    case Stored::TitleInsert:
      ERRMSG("Unable to save new Form title.~Btrieve error" + str(statusNumber(r.status)) + ".~");
      return true;
    default:
      return false;
  }
}

// Replaces page PAGE of the form on file in one transaction (see SAVEPAGE of forms/storage.h).
Saved writePage(VxState& S, int form, const RecordInsert& insert, SaveMode mode) {
  const Stored r = SAVEPAGE(S.BT, formFilesOf(S), form, S.FORMNAME, S.PAGE, PAGESTREAM(S),
                            S.PAGESTAMP, mode, insert);
  if (r.outcome == Stored::Changed) return Saved::Changed;
  if (r.outcome != Stored::Done) {
    if (!reported(r))
      ERRMSG(r.step == Stored::Insert ? "Unable to save form record, page" + str(S.PAGE) +
                                            ".~~  Record index =" + str(r.seq) + ".~"
                                      : "Unable to save form, page" + str(S.PAGE) +
                                            ".~~  Btrieve error" + str(statusNumber(r.status)) +
                                            ".~");
    return Saved::Failed;
  }
  S.PAGESTAMP = r.stamp;
  return Saved::Written;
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
  FormChoice made{NEXTFORM(S.BT), name};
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

// Deletes a form in one transaction (see DELFORM of forms/storage.h); for the form in memory
// when check is set, the check that its page is still the one loaded runs inside it.
Stored::Outcome deleteForm(VxState& S, const FormChoice& pick, bool check) {
  const int page = check && pick.number == S.FORMID ? S.PAGE : 0;
  const Stored r = DELFORM(S.BT, formFilesOf(S), pick.name, pick.number, page, S.PAGESTAMP);
  if (r.outcome == Stored::Failed && !reported(r)) ERRMSG("Unable to delete Form " + pick.name + ".~");
  return r.outcome;
}

constexpr std::string_view kGoneElsewhere = "This form was deleted at another station.~";

}  // namespace

EditResult FORMDELETE(VxState& S) {
  FormChoice pick =
      PICKFORM(S, "Delete Form Definition", "Please select a Form to delete", vxtopic::DeleteForm);
  if (pick.number == 0) return std::nullopt;
  WAITMSG("Deleting Form");
  Stored::Outcome r = deleteForm(S, pick, true);
  if (r == Stored::Changed &&
      BOUNCEL(9, 12, kMessageStyle, kChangedElsewhere, "Delete it anyway,Cancel",
              vxtopic::ChangedElsewhere, "") == 1) {
    WAITMSG("Deleting Form");
    r = deleteForm(S, pick, false);
  }
  if (r == Stored::Gone) ERRMSG(kGoneElsewhere);
  if (r == Stored::Done && pick.name == rtrim(S.FORMNAME)) {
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
    const Stored title = FORMHELD(S.BT, formFilesOf(S), pick.name, pick.number);
    (void)reported(title);
    const bool held = title.outcome == Stored::Done;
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
