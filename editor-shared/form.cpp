#include "editor-shared/form.h"

#include "base/bytes.h"
#include "editor-shared/canvas_windows.h"
#include "editor-shared/help_topics.h"
#include "screen/picklist.h"
#include "screen/shortlist.h"

namespace orv {
namespace {

struct SysField {
  const char* name;
  int offset, size;
};
constexpr SysField kGroup1[] = {
    {"@Date", 1, 6},          {"@PgNo", 7, 4},          {"@Terms", 11, 15},
    {"@FOB", 26, 15},         {"@ShipVia", 41, 15},     {"@L2ShortDesc", 56, 10},
    {"@L3ShortDesc", 66, 10}, {"@L4ShortDesc", 76, 10}, {"@COShortDesc", 86, 10},
    {"@L2LongDesc", 96, 30},  {"@L3LongDesc", 126, 30}, {"@L4LongDesc", 156, 30},
    {"@COLongDesc", 186, 30},
};
constexpr SysField kGroup2[] = {
    {"@Date", 1, 6},          {"@TranDesc", 7, 15},     {"@L2ShortDesc", 22, 10},
    {"@L3ShortDesc", 32, 10}, {"@L4ShortDesc", 42, 10}, {"@COShortDesc", 52, 10},
    {"@L2LongDesc", 62, 30},  {"@L3LongDesc", 92, 30},  {"@L4LongDesc", 122, 30},
    {"@COLongDesc", 152, 30},
};

}  // namespace

std::string_view defaultFile(int g) {
  return g == 2 ? "ARJCLIN -JC_INV_SCR3" : "ARJCHDR -VANTORIX";
}

void DEFGEOM(VxState& S) {
  S.HDRLINES = 6, S.FTRLINES = 6, S.ITEMLINES = 1, S.PAGELINES = 66;
}

void SYSFIELD(VxState& S, int g, std::string_view name, int offset, int size) {
  if (S.WGNFLD[g] >= kMaxFields) return;
  int n = ++S.WGNFLD[g];
  S.WGFLD(g, n) = std::string(name);
  S.WGDESC(g, n) = std::string(7, '\0') + mki(offset) + mki(size) + std::string(1, '\0') + "S ";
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
  S.WTAG.fill("Body Text");
  for (const SysField& f : kGroup1) SYSFIELD(S, 1, f.name, f.offset, f.size);
  for (const SysField& f : kGroup2) SYSFIELD(S, 2, f.name, f.offset, f.size);
}

bool ASKSAVE(const VxState& S) {
  if (S.DIRTY == 0) return false;
  int choice = BOUNCEL(9, 12, kMessageStyle, "The current page is not saved. Please select option:",
                       "Back up (Cancel current function),Continue without saving",
                       vxtopic::PageNotSaved, "");
  return choice != 2;
}

}  // namespace orv
