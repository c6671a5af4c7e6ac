/*
 * Offers the summable line-item fields in a list and turns the chosen one into an element held at
 * the cursor. TOTALS first checks that the window has room, then PICKTOTAL checks that it is the
 * footer and returns a field number. With that number TOTALS looks up the name and descriptor that
 * decide the print format.
 */
#include "editor/totals.h"

#include "base/bytes.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/help_topics.h"
#include "editor/canvas_loop.h"
#include "editor/data_fields.h"
#include "forms/element.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/prompt_lines.h"

namespace orv {
namespace {

// The list has room for 200 of the group's 250 fields; the first 200 in field order are offered.
constexpr int kMaxCandidates = 200;

}  // namespace

int PICKTOTAL(VxState& S) {
  if (S.CURWIN != kFooterWin) {
    ERRMSG("Totals must be placed in the footer window.~");
    return 0;
  }
  Arr1<std::string, kMaxCandidates> names;
  Arr1<int, kMaxCandidates> numbers;
  int count = 0;
  for (int n = 1; n <= std::min<int>(S.WGNFLD[2], kMaxFields) && count < kMaxCandidates; ++n) {
    if (!totallable(S.WGDESC(2, n), S.WGFLD(2, n))) continue;
    ++count;
    // numbers leads from a list row back to the field: when fields 2 and 5 qualify, row 2 stands
    // for field 5.
    names[count] = S.WGFLD(2, n), numbers[count] = n;
  }
  if (count == 0) {
    ERRMSG(
        "No fields in your line-item files are available for totals.~You must select at least "
        "one file that has numeric fields before~you can select a total.~");
    return 0;
  }
  PROMPT(25, 1, "Please select a data field|Esc=Cancel");
  std::string state = "!";
  const int k = BOUNCE(4, 50, 14, kMessageStyle.leftOnScreen(), "Line Item Totals", Items(names),
                       vxtopic::Totals, state, "");
  return k == 0 ? 0 : numbers[k];
}

EditResult TOTALS(VxState& S) {
  if (S.ELEMCNT[S.CURWIN] >= kMaxElem) {
    ERRMSG("Maximum of 50 fields are~already used in this window.~");
    return std::nullopt;
  }
  const int n = PICKTOTAL(S);
  if (n == 0) return std::nullopt;
  const std::string& desc = S.WGDESC(2, n);
  Elem e;
  e.line = cursorLine(S, S.CURWIN), e.col = cursorCol(S);
  e.name = "\xe4(" + S.WGFLD(2, n) + ")";
  e.type = getText(desc, 12, 2);
  if (e.type == "X ") {
    // A descriptor shorter than seven bytes gets the wide format with decimals, as does one whose
    // byte at index 6 is not 1.
    e.format = desc.size() > 6 && desc[6] == 1 ? "-##,###" : "-###,###,###.##";
  } else if (e.type == "F ") {
    e.format = formulaFormat(S, 2, S.WGFLD(2, n));
  }
  // The mask sets the printed width: "-##,###" gives 7, the wide one 15.
  e.printLen = static_cast<int>(e.format.size());
  e.fieldNo = n;
  S.DIRTY = -1;
  holdElem(S, elemRecord(e));
  return std::nullopt;
}

}  // namespace orv
