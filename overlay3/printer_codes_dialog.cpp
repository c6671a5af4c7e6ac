/*
 * Lets the user pick a printer and edit its 19 codes on a Sheet, a working copy apart from the
 * stored codes. PRNCODES reads the printer into the sheet, editCodes moves through its fields, and
 * the sheet is written back just when editCodes returns true. Both drawing and typing take their
 * screen places from fieldOf, so the two agree. The next printer gets a new sheet.
 */
#include "overlay3/printer_codes_dialog.h"

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/pad.h"
#include "editor-shared/code_strings.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/file_slots.h"
#include "editor-shared/help_topics.h"
#include "entry/entry_field.h"
#include "runtime/screen.h"
#include "screen/color_schemes.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/picture.h"
#include "screen/prompt_lines.h"
#include "screen/shortlist.h"

namespace orv {
namespace {

// Where code k is typed: codes 1-3 have a row of their own, the pitch and attribute codes an
// initiate and a terminate column.
struct CodeField {
  int row, col, width;
};
CodeField fieldOf(int k) {
  if (k <= 3) return {5 + k, 19, kCodeLen};
  // Codes 4-11 are the four pitches and 12-19 the four attributes, two codes to a row, the even
  // one initiating. For k = 9, pair = 5 / 2 = 2, so it is typed at row 12 + 2 = 14, column 51: the
  // terminate code of Compressed.
  const int pair = k <= 11 ? (k - 4) / 2 : (k - 12) / 2;
  return {(k <= 11 ? 12 : 19) + pair, k % 2 == 0 ? 19 : 51, 27};
}

// The dialog; the printer, its path and its codes are put in where fieldOf types them.
constexpr std::string_view kPicture[] = {
    "╔═════════════════════════════╡ Edit Printer Codes ╞═══════════════════════════╗",
    "║ Printer:                                                                     ║",
    "╠══════════════╤═══════════════════════════════════════════════════════════════╣",
    "║ Start & End  │Printer codes                                                  ║",
    "╟──────────────┼───────────────────────────────────────────────────────────────╢",
    "║ Start print  │                                                               ║",
    "║ End print    │                                                               ║",
    "║ Page Break   │                                                               ║",
    "╠══════════════╪═══════════════════════════════╤═══════════════════════════════╣",
    "║ Pitch        │Initiate                       │Terminate                      ║",
    "╟──────────────┼───────────────────────────────┼───────────────────────────────╢",
    "║ Pica         │                               │                               ║",
    "║ Elite        │                               │                               ║",
    "║ Compressed   │                               │                               ║",
    "║ Wide         │                               │                               ║",
    "╠══════════════╪═══════════════════════════════╪═══════════════════════════════╣",
    "║ Attribute    │Initiate                       │Terminate                      ║",
    "╟──────────────┼───────────────────────────────┼───────────────────────────────╢",
    "║ Normal       │                               │                               ║",
    "║ Bold         │                               │                               ║",
    "║ Underline    │                               │                               ║",
    "║ Italic       │                               │                               ║",
    "╠══════════════╧═══════════════════════════════╧═══════════════════════════════╣",
    "║                                                                              ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
};

// What the dialog shows of the chosen printer.
struct Sheet {
  std::string name, path1, path2;
  PrnCodes codes = blankCodes();
};

void drawSheet(const Sheet& s) {
  // Shown as two backslashes, path1, a backslash and path2. With both parts empty, as on a new
  // sheet, the place stays blank instead of showing bare backslashes.
  const std::string path =
      s.path1.empty() && s.path2.empty() ? "" : "\\\\" + s.path1 + "\\" + s.path2;
  Picture picture(kPicture);
  picture.put(2, 12, PADR(s.name, 20)).put(2, 44, PADR(path, 35));
  for (int k = 1; k <= kCodes; ++k) {
    const CodeField f = fieldOf(k);
    picture.put(f.row, f.col, PADR(s.codes[k], f.width));
  }
  SETCLR(clr::Menu);
  picture.draw(1, 1);
}

// The printer chosen from the list (0 for Esc).
int pickPrinter(const PrnList& list, Topic helpTopic) {
  std::string state = "!";
  // The number returned indexes list.name and list.id alike, which is how the callers get from the
  // chosen item to the printer's id.
  return BOUNCE(4, 10, 14, kMessageStyle, "Printers", Items(list.name), helpTopic, state, "");
}

// The field loop over the 19 codes; true when the user chose to save them.
bool editCodes(VxState& S, const PrnList& list, Sheet& s) {
  int k = 1;
  for (;;) {
    PROMPT(1, 1, "F1=Help|F2=Clear Screen|F4=Copy Codes|Esc=Done");
    const CodeField f = fieldOf(k);
    std::string mode = "@";
    EntryResult r =
        ENTRY(f.row, f.col, f.width, kCodeLen, 0, s.codes[k], vxtopic::PrinterCodes, mode, "");
    s.codes[k] = PADR(r.text, kCodeLen);
    // A faulty code keeps the user in its field, whatever key left it.
    if (PARSECODE(rtrim(s.codes[k])).error != 0) continue;
    switch (r.exitCode) {
      case FieldExit::Escaped: {
        PROMPT(1, 1, "Esc=Back up");
        const int c = BOUNCEL(14, 32, kMessageStyle, "", "Save changes,Cancel changes",
                              vxtopic::SaveChanges, "");
        // With neither item chosen, editing goes on at code 1 and the sheet keeps what was typed.
        if (c != 0) return c == 1;
        k = 1;
        break;
      }
      case FieldExit::Previous:
        if (k > 1) --k;
        break;
      case FieldExit::Accepted:
      case FieldExit::Next:
        // On code 19 the cursor stays where it is; leaving the dialog takes Esc and an answer in
        // the box.
        if (k < kCodes) ++k;
        break;
      case FieldExit::F2:  // clear every code of the printer
        // Just the sheet is cleared; the stored codes remain until the user saves, so "Cancel
        // changes" still undoes this.
        s.codes = blankCodes();
        drawSheet(s);
        k = 1;
        break;
      case FieldExit::F4: {  // take the codes of another printer
        PROMPT(1, 1, "Please select printer to copy codes from|F1=Help|Esc=Cancel");
        if (int from = pickPrinter(list, vxtopic::CopyCodes); from != 0) {
          // The codes are read into the sheet, while its name and path stay; PRNCODES still saves
          // under the id of the printer being edited.
          CODEREAD(S.BT, list.id[from], s.codes);
          drawSheet(s);
        }
        k = 1;
        break;
      }
      default:  // the other function keys stay in the field
        break;
    }
  }
}

}  // namespace

void PRNCODES(VxState& S) {
  for (;;) {
    Sheet s;
    // An empty sheet is drawn before the list opens, so the codes of the printer edited before do
    // not stay on screen.
    drawSheet(s);
    const PrnList list = PRNLIST(S.BT);
    // An empty first name means the list has no printers.
    if (list.name[1].empty()) {
      ERRMSG("No Orvane printers are defined.~Please set up a printer using the System Manager.~");
      return;
    }
    PROMPT(1, 1, "Please select printer|F1=Help|Esc=Cancel");
    const int pick = pickPrinter(list, vxtopic::Printers);
    if (pick == 0) return;
    s.name = list.name[pick];
    const std::string id = list.id[pick];
    PRNREAD(S.BT, id, s.path1, s.path2, s.codes);
    drawSheet(s);
    // On cancel the sheet is simply dropped; either way the loop returns to the list, which is
    // read again.
    if (editCodes(S, list, s)) (void)CODESAVE(S.BT, id, s.codes);
  }
}

}  // namespace orv
