#include "editor/functions.h"

#include <algorithm>

#include "editor-shared/canvas_windows.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/form.h"
#include "editor-shared/options_file.h"
#include "editor-shared/style_sheets.h"
#include "editor/canvas_loop.h"
#include "editor/data_fields.h"
#include "editor/form_storage.h"
#include "editor/totals.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/shortlist.h"

namespace orv {
namespace {

EditResult quit(VxState& S) {
  if (ASKSAVE(S)) return std::nullopt;
  return 1;
}

EditResult colors(VxState&) {
  switch (BOUNCEL(10, 27, kMessageStyle, "Change Screen Colors",
                  "Edit Colors,Monochrome (Orvane),Color (Standard)", 100, "")) {
    case 1:
      return 3;
    case 2:
      CLRMONO();
      break;
    case 3:
      CLRSTD();
      break;
  }
  return std::nullopt;
}

// The view changes width under the cursor: keep the cursor's canvas column and bring the
// view round it, so the cursor never lies outside the view.
EditResult resourceWindow(VxState& S) {
  S.RESWIN = S.RESWIN == 1 ? 0 : 1;
  S.LEFTCOL = S.RESWIN == 1 ? 21 : 1;
  S.VIEWW = S.RESWIN == 1 ? 60 : 80;
  int c = cursorCol(S);
  int left = std::max<int>(S.HPOS[1], std::max(0, c - S.VIEWW));
  left = std::min({left, c - 1, S.MAXCOL - S.VIEWW});
  S.HPOS[1] = left;
  S.HPOS[2] = c - left;
  return std::nullopt;
}

EditResult tabs(VxState& S) {
  size_t at = static_cast<size_t>(cursorCol(S) - 1);
  std::string& r = S.RULER[1];
  if (r[at] != kTabStop) {
    r[at] = kTabStop;
  } else {
    VxState fresh;
    RULERINIT(fresh);
    r[at] = fresh.RULER[1][at];
  }
  S.DIRTY = -1;
  return std::nullopt;
}

EditResult eraseTabs(VxState& S) {
  RULERINIT(S);
  S.DIRTY = -1;
  return std::nullopt;
}

EditResult saveOptions(VxState& S) {
  if (!OPTSAVE(S)) ERRMSG("Unable to write the options file~" + S.CONFIGFILE + "~");
  return std::nullopt;
}

EditResult overhang(VxState& S) {
  S.OVERHANG = S.OVERHANG != 0 ? 0 : 1;
  return std::nullopt;
}

EditResult anchor(VxState& S) {
  S.ANCHOR = S.ANCHOR != 0 ? 0 : -1;
  return std::nullopt;
}

EditResult hideData(VxState& S) {
  S.HIDEDATA = S.HIDEDATA != 0 ? 0 : -1;
  return std::nullopt;
}

EditResult elementParams(VxState& S) {
  PARMWIN(S);
  return std::nullopt;
}

EditResult styleSheets(VxState& S) {
  PICKSTYLE(S);
  return std::nullopt;
}

template <int Code>
EditResult overlay(VxState&) {
  return Code;
}

struct Row {
  int code;
  EditFunction run;
};

constexpr Row kFunctions[] = {
    {1, quit},                          // Form / Quit
    {2, DATAFIELD},                     // Data / Data Field ...
    {4, colors},                        // Options / Colors ...
    {5, resourceWindow},                // Options / Resource Window
    {6, overlay<6>},                    // Layout / Lines ...
    {7, tabs},                          // Layout / Tabs
    {8, overlay<4>},                    // Data / Combine Fields ...
    {9, overlay<5>},                    // Data / Join File ...
    {10, overlay<7>},                   // Data / Formula ...
    {11, TOTALS},                       // Data / Totals ...
    {12, FORMLOAD},                     // Form / Load ...
    {14, FORMSAVE},                     // Form / Save
    {15, FORMDELETE},                   // Form / Delete ...
    {16, FORMNEW},                      // Form / New
    {17, eraseTabs},                    // Layout / Erase Tabs
    {18, saveOptions},                  // Options / Save Options
    {19, overhang},                     // Options / Field Name Overhang
    {21, overlay<8>},                   // Layout / Print Attributes ...
    {22, overlay<9>},                   // Options / Printer Codes ...
    {23, anchor},                       // Options / Text/Data Anchor
    {24, hideData},                     // Options / Hide Data
    {20, styleSheets},                  // Options / DP Style Sheets ...
    {25, FORMCOPY},                     // Form / Copy ...
    {kFnElementParams, elementParams},  // Enter on the active element
    {kFnPageOne, PAGEONE},              // Ctrl-PgUp
    {kFnPageTwo, PAGETWO},              // Ctrl-PgDn
};

}  // namespace

EditFunction editFunction(int code) {
  for (const Row& r : kFunctions)
    if (r.code == code) return r.run;
  return nullptr;
}

}  // namespace orv
