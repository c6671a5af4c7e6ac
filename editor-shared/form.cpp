/*
 * Resets the form in the shared state block and guards unsaved changes with a question.
 */
#include "editor-shared/form.h"

#include "editor-shared/canvas_windows.h"
#include "editor-shared/help_topics.h"
#include "forms/fields.h"
#include "screen/picklist.h"
#include "screen/shortlist.h"

namespace orv {

std::string_view defaultFile(int g) {
  return g == 2 ? "ARJCLIN -JC_INV_SCR3" : "ARJCHDR -VANTORIX";
}

void DEFGEOM(VxState& S) {
  S.HDRLINES = 6, S.FTRLINES = 6, S.ITEMLINES = 1, S.PAGELINES = 66;
}


void CLEARFORM(VxState& S) {
  S.STYLE.clear();
  S.PRTOPT = "\x02";
  S.CANTOTAL = 0;
  S.TAGLIST.fill({});
  S.WPRINT.fill(0);
  S.WTAG.fill({});
  S.TEXT.fill({});
  S.WGFILE.fill({});
  S.WGMARK.fill({});
  S.WGNFILE.fill(0);
  S.WGFLD.fill({});
  S.WGDESC.fill({});
  S.WGNFLD.fill(0);
  S.ELEM.fill({});
  S.ELEMCNT.fill(0);
  S.CF.fill({});
  S.CFCOUNT.fill(0);
  S.FORMULA.fill({});
  S.FORMCNT.fill(0);
  WINTITLES(S);
  WINLAYOUT(S);
  RULERINIT(S);
  S.TAGLIST[1] = "Body Text";
  // Each entry starts with the tag that stands first in TAGLIST.
  S.WTAG.fill("Body Text");
  for (int g = 1; g <= kGroups; ++g)
    for (const FieldEntry& f : systemFields(g)) {
      // The counts were zeroed above, so the system fields take the numbers from 1 and dictionary
      // fields loaded later follow them.
      const int n = ++S.WGNFLD[g];
      S.WGFLD(g, n) = f.name;
      S.WGDESC(g, n) = f.desc;
    }
}

bool ASKSAVE(const VxState& S) {
  if (S.DIRTY == 0) return false;
  int choice = BOUNCEL(9, 12, kMessageStyle, "The current page is not saved. Please select option:",
                       "Back up (Cancel current function),Continue without saving",
                       vxtopic::PageNotSaved, "");
  // Only choice 2, continuing without saving, lets the caller go on; any other value counts as
  // backing up.
  return choice != 2;
}

}  // namespace orv
