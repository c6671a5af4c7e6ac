/*
 * Runs the formula dialog as a small state machine and writes the result into the shared state
 * block. FORMDLG builds a Dialog whose run loop calls one function per step; each returns the step
 * that follows, so Esc and Previous are just other return values. The steps hand the formula on in
 * name_, format_ and expression_, and the block is not changed before the verdict step. NUMLIST
 * feeds the F5 list, NAMECHECK guards a new name, and FORMSAVE stores the formula together with
 * its field entry.
 */
#include "overlay2/formulas.h"

#include <algorithm>
#include <span>
#include <utility>

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/pad.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/help_topics.h"
#include "entry/entry_field.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "screen/color_schemes.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/picture.h"
#include "screen/prompt_lines.h"
#include "screen/shortlist.h"

namespace orv {
namespace {

// Picture row r and column c land on screen row r + 2 and column c + 2, so the name put at 3, 21
// is typed at 5, 23. Moving the box means changing the ENTRY positions too.
constexpr int kBoxRow = 3, kBoxCol = 3, kExprWidth = 60;
constexpr FieldExit kListKey = FieldExit::F5;

// The dialog; the name, the format and the expression are put in where they are shown.
constexpr std::string_view kPicture[] = {
    "╔═════════════════════════════╡ Enter Formula ╞════════════════════════════╗",
    "║                                                                          ║",
    "║  New field name:                                                         ║",
    "║                                                                          ║",
    "║  Output format:                                                          ║",
    "║                                                                          ║",
    "║  Formula:                                                                ║",
    "║                                                                          ║",
    "║                                                                          ║",
    "║                                                                          ║",
    "╟┬────────────────────────────────────────────────────────────────────────┬╢",
    "║│ Operators:                                                             │║",
    "║├────────────────────────────────────────────────────────────────────────┤║",
    "║│                                                                        │║",
    "║│   + ... plus                            ( ... left parenthesis         │║",
    "║│   - ... minus                           ) ... right parenthesis        │║",
    "║│   * ... times (multiplication)                                         │║",
    "║│   / ... divided by                                                     │║",
    "║│                                                                        │║",
    "╠╧════════════════════════════════════════════════════════════════════════╧╣",
    "║                                                                          ║",
    "╚══════════════════════════════════════════════════════════════════════════╝",
};

// The entry of group g whose name is name, the last one when there are several; 0 for none.
int lastEntry(const VxState& S, int g, std::string_view name) {
  // A stored count above kMaxFields is capped so that it cannot index past the table; scanning
  // down makes the highest match win.
  for (int n = std::min<int>(S.WGNFLD[g], kMaxFields); n >= 1; --n)
    if (rtrim(S.WGFLD(g, n)) == rtrim(name)) return n;
  return 0;
}

// An old formula goes from Old straight to Format and keeps its name; only a new one passes
// through New and Name.
enum class Step { Start, Choice, Old, New, Name, Format, Expression, Verdict, End };

class Dialog {
 public:
  // Any CURGRP other than 2 is taken as group 1.
  explicit Dialog(VxState& S) : S_(S), g_(S.CURGRP == 2 ? 2 : 1) {}

  void run() {
    Step step = Step::Start;
    while (step != Step::End) step = next(step);
  }

 private:
  Step next(Step step) {
    switch (step) {
      case Step::Start:
        return start();
      case Step::Choice:
        return choice();
      case Step::Old:
        return old();
      case Step::New:
        return fresh();
      case Step::Name:
        return nameField();
      case Step::Format:
        return formatField();
      case Step::Expression:
        return expressionField();
      case Step::Verdict:
        return verdict();
      case Step::End:
        break;
    }
    return Step::End;
  }

  // listState_ is emptied with the texts and otherwise carries over from one F5 list to the next.
  void clearFields() {
    name_.clear();
    format_ = kDefaultFormat;
    expression_.clear();
    listState_.clear();
  }

  void draw() const {
    SETCLR(clr::Menu);
    Picture(kPicture)
        .put(3, 21, PADR(name_, kFieldNameLen))
        .put(5, 21, PADR(format_, kFormatLen))
        .put(9, 9, PADR(expression_, kExprWidth))
        .draw(kBoxRow, kBoxCol);
  }

  // Also reached after a save, so the numeric names are read again: the formula just saved is now
  // an entry of the field table and may itself be offered.
  Step start() {
    clearFields();
    numeric_.clear();
    for (int n : NUMLIST(S_, g_)) numeric_.push_back(S_.WGFLD(g_, n));
    if (S_.WGNFLD[g_] == 0 || numeric_.empty()) {
      ERRMSG(
          "No numeric fields are available. You must select at least~one file with numeric "
          "fields before you can enter a formula.~");
      return Step::End;
    }
    draw();
    return S_.FORMCNT[g_] > 0 ? Step::Choice : Step::New;
  }

  Step choice() {
    PROMPT(kBoxRow, kBoxCol, "Esc=Cancel");
    switch (BOUNCEL(13, 30, kMessageStyle, "", "Edit old formula,Set up new formula",
                    vxtopic::Formulas, "")) {
      case 1:
        return Step::Old;
      case 2:
        return Step::New;
      default:
        return Step::End;
    }
  }

  Step old() {
    PROMPT(kBoxRow, kBoxCol, "Please select formula you wish to edit|Esc=Cancel");
    std::string state = "!";
    const int k = BOUNCE(6, 27, 5, kMessageStyle, "Formulas", column(std::as_const(S_.FORMULA), g_),
                         vxtopic::ChooseFormula, state, "");
    if (k == 0) return Step::Choice;
    k_ = k, new_ = false;
    // Names are in FORMULA column g and definitions in column g + 2: for group 2, formula 3 has
    // its name at (2, 3) and its expression and format at (4, 3).
    name_ = S_.FORMULA(g_, k);
    const FormulaDef def = FORMREAD(S_.FORMULA(g_ + 2, k));
    expression_ = def.expression, format_ = def.format;
    draw();
    return Step::Format;
  }

  Step fresh() {
    // Both limits are tested before anything is typed, because a new formula takes up a formula
    // slot and a field entry.
    if (S_.FORMCNT[g_] >= kMaxFormula) {
      ERRMSG("Maximum of 10 formulas for this~window are already set up.~");
      return Step::End;
    }
    if (S_.WGNFLD[g_] >= kMaxFields) {
      ERRMSG("Maximum of 250 fields for this~window are already loaded.~");
      return Step::End;
    }
    clearFields();
    k_ = 0, new_ = true;
    draw();
    return Step::Name;
  }

  Step nameField() {
    PROMPT(kBoxRow, kBoxCol, "Please enter new field name and press Enter|Esc=Cancel");
    std::string mode = "!";
    EntryResult r = ENTRY(5, 23, kFieldNameLen, kFieldNameLen, 0, name_, vxtopic::FormulaName, mode, "");
    name_ = rtrim(r.text);
    if (r.exitCode == FieldExit::Escaped) return Step::End;
    // Every exit except Esc is checked, so an empty or taken name cannot reach the format step.
    if (std::string why = NAMECHECK(S_, g_, name_); !why.empty()) {
      ERRMSG(why);
      return Step::Name;
    }
    return Step::Format;
  }

  Step formatField() {
    PROMPT(kBoxRow, kBoxCol, "Please enter output format for numeric value|Esc=Done");
    std::string mode = "!";
    EntryResult r =
        ENTRY(7, 23, kFormatLen, kFormatLen, 0, format_, vxtopic::NumberFormat, mode, "");
    format_ = rtrim(r.text);
    // Esc means done here, not cancel: the text typed so far goes to the verdict, past the empty
    // check below.
    if (r.exitCode == FieldExit::Escaped) return Step::Verdict;
    if (r.exitCode == FieldExit::Previous) return new_ ? Step::Name : Step::Choice;
    if (format_.empty()) {
      ERRMSG("You must enter an output format.~");
      return Step::Format;
    }
    return Step::Expression;
  }

  Step expressionField() {
    // One string serves all ENTRY calls of this step, so what a suspended edit leaves in it is
    // still there when the edit resumes.
    std::string mode;
    PROMPT(kBoxRow, kBoxCol, "Please enter formula (F5=data fields)|Esc=Done");
    EntryResult r =
        ENTRY(11, 11, kExprWidth, kExprLen, 0, expression_, vxtopic::Expression, mode, "");
    // A function key suspends the edit; F5 lists the numeric fields, the others do nothing.
    while (isFunctionKeyExit(r.exitCode)) {
      if (r.exitCode == kListKey) {
        PROMPT(kBoxRow, kBoxCol, "Please select a data field|Esc=Cancel");
        const int n = BOUNCE(4, 50, 14, kMessageStyle, "Data Fields", Items(std::span(numeric_)),
                             vxtopic::NumericFields, listState_, "");
        // The name is not put into expression_ here but queued as keystrokes, which the resumed
        // ENTRY reads as if typed. Picking "AMOUNT  " sends [AMOUNT] between the two insert-mode
        // codes. Picks count from 1, hence n - 1.
        if (n > 0) {
          // Inserted at the cursor even in overtype mode.
          const std::string keys =
              kSaveInsert + ("[" + rtrim(numeric_[n - 1]) + "]") + kRestoreInsert;
          PUTKEYS(keys, static_cast<int>(keys.size()));
        }
        PROMPT(kBoxRow, kBoxCol, "Please enter formula (F5=data fields)|Esc=Done");
      }
      r = ENTRY(11, 11, kExprWidth, kExprLen, 0, expression_, vxtopic::Expression, mode, "");
    }
    expression_ = rtrim(r.text);
    if (r.exitCode == FieldExit::Escaped) return Step::Verdict;
    if (r.exitCode == FieldExit::Previous) return Step::Format;
    if (expression_.empty()) {
      ERRMSG("You must enter a formula.~");
      return Step::Expression;
    }
    return Step::Verdict;
  }

  Step verdict() {
    PROMPT(kBoxRow, kBoxCol, "Esc=Back up");
    const char* items = new_ ? "Save new formula,Cancel new formula"
                             : "Save changes to formula,Cancel changes to formula";
    const int pick = BOUNCEL(13, 28, kMessageStyle, "", items, vxtopic::SaveFormula, "");
    // Esc backs up to the expression. Cancelling a new formula ends the dialog; cancelling changes
    // goes to the start step, which drops the edited texts and leaves the stored formula alone.
    if (pick == 0) return Step::Expression;
    if (pick == 2) return new_ ? Step::End : Step::Start;
    S_.DIRTY = -1;
    // Esc in the format or expression field skips that field's own check, so an empty text can get
    // this far and is sent back to its field.
    if (expression_.empty()) {
      ERRMSG("You must enter a formula.~");
      return Step::Expression;
    }
    if (format_.empty()) {
      ERRMSG("You must enter an output format.~");
      return Step::Format;
    }
    FORMSAVE(S_, g_, new_ ? 0 : k_, name_, format_, expression_);
    return Step::Start;
  }

  VxState& S_;
  const int g_;
  std::string name_, format_, expression_;
  bool new_ = true;
  // Number of the old formula being edited, from 1; 0 for a new one.
  int k_ = 0;
  std::vector<std::string> numeric_;  // names of the numeric fields, the data-field list
  std::string listState_;
};

}  // namespace

std::vector<int> NUMLIST(const VxState& S, int g) {
  std::vector<int> list;
  // Entries count from 1, and totallable decides from descriptor and name which of them are
  // listed.
  for (int n = 1; n <= std::min<int>(S.WGNFLD[g], kMaxFields); ++n)
    if (totallable(S.WGDESC(g, n), S.WGFLD(g, n))) list.push_back(n);
  return list;
}

std::string NAMECHECK(const VxState& S, int g, std::string_view name) {
  if (rtrim(name).empty()) return "You must enter a new field name.~";
  if (lastEntry(S, g, name) > 0)
    return "The field name you have entered is already used.~Please enter a unique field name.~";
  return "";
}

int FORMSAVE(VxState& S, int g, int k, std::string_view name, std::string_view format,
             std::string_view expression) {
  int entry = 0;
  if (k == 0) {
    // The raised count is the new number: with 3 formulas stored, the new one is 4. entry stays 0,
    // which makes the code below append a field entry.
    k = ++S.FORMCNT[g];
  } else {
    // Looked up under the stored name, so this must come before FORMULA(g, k) is overwritten;
    // after a change of name the entry would not be found.
    entry = lastEntry(S, g, S.FORMULA(g, k));
  }
  S.FORMULA(g, k) = rtrim(name);
  S.FORMULA(g + 2, k) = FORMDEF(expression, format);
  if (entry == 0) {
    // With a full field table the formula is kept without a field entry; otherwise 12 entries
    // become 13 and the new one is filled below.
    if (S.WGNFLD[g] >= kMaxFields) return k;
    entry = ++S.WGNFLD[g];
  }
  S.WGFLD(g, entry) = rtrim(name);
  // The field's descriptor is derived from the format too, so a changed format has to reach both
  // the definition above and this entry.
  S.WGDESC(g, entry) = FORMDESC(format);
  return k;
}

void FORMDLG(VxState& S) {
  Dialog(S).run();
}

}  // namespace orv
