/*
 * Maps each menu code the editor runs itself to a function over the shared state block, and holds
 * the small functions that need no file of their own. editFunction looks a code up in a constant
 * table. Functions return nullopt when nothing further is asked of their caller, or a LoopCode
 * such as Quit or an overlay to run. Those that alter the ruler also set DIRTY; the view and
 * option toggles leave it alone.
 */
#include "editor/functions.h"

#include <algorithm>

#include "editor-shared/canvas_windows.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/form.h"
#include "editor-shared/help_topics.h"
#include "editor-shared/options_file.h"
#include "editor-shared/style_sheets.h"
#include "editor/canvas_loop.h"
#include "editor/data_fields.h"
#include "editor/form_preview.h"
#include "editor/form_storage.h"
#include "editor/totals.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/shortlist.h"

namespace orv {
namespace {

// A true answer from ASKSAVE calls the quit off.
EditResult quit(VxState& S) {
  if (ASKSAVE(S)) return std::nullopt;
  return LoopCode::Quit;
}

// The choices of the option bar of Colors ..., numbered as it returns them.
enum ColorChoice { kEditColors = 1, kMonochrome, kStandard };

// Edit Colors is handed back as a loop code instead of being run here; a choice of 0 matches no
// case and changes nothing.
EditResult colors(VxState&) {
  switch (BOUNCEL(10, 27, kMessageStyle, "Change Screen Colors",
                  "Edit Colors,Monochrome (Orvane),Color (Standard)", vxtopic::ScreenColours, "")) {
    case kEditColors:
      return LoopCode::run(OverlayFunc::EditColors);
    case kMonochrome:
      CLRMONO();
      break;
    case kStandard:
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
  // Scrolls right only as far as the cursor needs: with column 75, offset 0 and a view narrowed to
  // 60, left becomes 15 and the cursor stands at view column 60.
  int left = std::max<int>(S.HPOS[1], std::max(0, c - S.VIEWW));
  // The bound c - 1 keeps the view column at 1 or more; the other stops the view at the last
  // canvas column.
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
    // Clearing a stop must bring back the ruler character that belongs in this column, so it is
    // taken from a newly initialised ruler.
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

struct Row {
  MenuCode code;
  EditFunction run;
};

constexpr Row kFunctions[] = {
    {MenuCode::Load, FORMLOAD},
    {MenuCode::Save, FORMSAVE},
    {MenuCode::New, FORMNEW},
    {MenuCode::Delete, FORMDELETE},
    {MenuCode::Copy, FORMCOPY},
    {MenuCode::Preview, FORMPREVIEW},
    {MenuCode::Quit, quit},
    {MenuCode::DataField, DATAFIELD},
    {MenuCode::Totals, TOTALS},
    {MenuCode::Colors, colors},
    {MenuCode::StyleSheets, styleSheets},
    {MenuCode::ResourceWindow, resourceWindow},
    {MenuCode::Overhang, overhang},
    {MenuCode::Anchor, anchor},
    {MenuCode::HideData, hideData},
    {MenuCode::SaveOptions, saveOptions},
    {MenuCode::Tabs, tabs},
    {MenuCode::EraseTabs, eraseTabs},
    // The canvas keys.
    {MenuCode::ElementParams, elementParams},
    {MenuCode::PageOne, PAGEONE},
    {MenuCode::PageTwo, PAGETWO},
};

// The table holds every menu function the editor runs itself, and only those.
constexpr bool inTable(MenuCode code) {
  return std::ranges::any_of(kFunctions, [&](const Row& r) { return r.code == code; });
}
// A kFunctionTable row marked Editor without an entry above, or an entry whose row names another
// program, stops the build.
static_assert(std::ranges::all_of(kFunctionTable, [](const FunctionRow& row) {
  return row.code == MenuCode::None || inTable(row.code) == (row.program == Program::Editor);
}));

}  // namespace

// Returns nullptr for a code outside the table, so test the result before calling it.
EditFunction editFunction(MenuCode code) {
  for (const Row& r : kFunctions)
    if (r.code == code) return r.run;
  return nullptr;
}

}  // namespace orv
