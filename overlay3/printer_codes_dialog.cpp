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
  const int pair = k <= 11 ? (k - 4) / 2 : (k - 12) / 2;
  return {(k <= 11 ? 12 : 19) + pair, k % 2 == 0 ? 19 : 51, 27};
}

// What the dialog shows of the chosen printer.
struct Sheet {
  std::string name, path1, path2;
  PrnCodes codes = blankCodes();
};

void drawSheet(const Sheet& s) {
  const std::string path =
      s.path1.empty() && s.path2.empty() ? "" : "\\\\" + s.path1 + "\\" + s.path2;
  auto pair = [&](std::string_view label, int k) {
    return cp437("║ ") + PADR(label, 13) + cp437("│  ") + PADR(s.codes[k], 27) + cp437("  │  ") +
           PADR(s.codes[k + 1], 27) + cp437("  ║");
  };
  auto single = [&](std::string_view label, int k) {
    return cp437("║ ") + PADR(label, 13) + cp437("│  ") + PADR(s.codes[k], kCodeLen) +
           std::string(21, ' ') + cp437("║");
  };
  const std::string rule =
      cp437("╟──────────────┼───────────────────────────────┼───────────────────────────────╢");
  SETCLR(clr::Menu);
  int row = 1;
  PROW(row, 1,
       cp437("╔═════════════════════════════╡ Edit Printer Codes ╞═══════════════════════════╗"));
  PROW(row, 1,
       cp437("║ Printer: ") + PADR(s.name, 20) + std::string(12, ' ') + PADR(path, 35) +
           cp437(" ║"));
  PROW(row, 1,
       cp437("╠══════════════╤═══════════════════════════════════════════════════════════════╣"));
  PROW(row, 1,
       cp437("║ Start & End  │Printer codes                                                  ║"));
  PROW(row, 1,
       cp437("╟──────────────┼───────────────────────────────────────────────────────────────╢"));
  PROW(row, 1, single("Start print", 1));
  PROW(row, 1, single("End print", 2));
  PROW(row, 1, single("Page Break", 3));
  PROW(row, 1,
       cp437("╠══════════════╪═══════════════════════════════╤═══════════════════════════════╣"));
  PROW(row, 1,
       cp437("║ Pitch        │Initiate                       │Terminate                      ║"));
  PROW(row, 1, rule);
  PROW(row, 1, pair("Pica", 4));
  PROW(row, 1, pair("Elite", 6));
  PROW(row, 1, pair("Compressed", 8));
  PROW(row, 1, pair("Wide", 10));
  PROW(row, 1,
       cp437("╠══════════════╪═══════════════════════════════╪═══════════════════════════════╣"));
  PROW(row, 1,
       cp437("║ Attribute    │Initiate                       │Terminate                      ║"));
  PROW(row, 1, rule);
  PROW(row, 1, pair("Normal", 12));
  PROW(row, 1, pair("Bold", 14));
  PROW(row, 1, pair("Underline", 16));
  PROW(row, 1, pair("Italic", 18));
  PROW(row, 1,
       cp437("╠══════════════╧═══════════════════════════════╧═══════════════════════════════╣"));
  PROW(row, 1, cp437("║") + std::string(78, ' ') + cp437("║"));
  PROW(row, 1,
       cp437("╚══════════════════════════════════════════════════════════════════════════════╝"));
}

// The printer chosen from the list (0 for Esc).
int pickPrinter(const PrnList& list, Topic helpTopic) {
  std::string state = "!";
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
        if (c != 0) return c == 1;
        k = 1;
        break;
      }
      case FieldExit::Previous:
        if (k > 1) --k;
        break;
      case FieldExit::Accepted:
      case FieldExit::Next:
        if (k < kCodes) ++k;
        break;
      case FieldExit::F2:  // clear every code of the printer
        s.codes = blankCodes();
        drawSheet(s);
        k = 1;
        break;
      case FieldExit::F4: {  // take the codes of another printer
        PROMPT(1, 1, "Please select printer to copy codes from|F1=Help|Esc=Cancel");
        if (int from = pickPrinter(list, vxtopic::CopyCodes); from != 0) {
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
    drawSheet(s);
    const PrnList list = PRNLIST(S.BT);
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
    if (editCodes(S, list, s)) (void)CODESAVE(S.BT, id, s.codes);
  }
}

}  // namespace orv
