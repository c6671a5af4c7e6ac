/*
 * Passes the FUNC code of the shared block to one of three dialogs; runOverlay is handed the
 * dispatcher to run. Page lines alone need follow-up work here.
 */
#include "overlay2/vxovl2.h"

#include "editor-shared/canvas_windows.h"
#include "editor-shared/form_check.h"
#include "editor-shared/function_codes.h"
#include "editor-shared/overlay_frame.h"
#include "overlay2/formulas.h"
#include "overlay2/joins.h"
#include "overlay2/page_lines.h"

namespace orv {

static_assert(programOf(OverlayFunc::JoinFile) == Program::Overlay2 &&
              programOf(OverlayFunc::Lines) == Program::Overlay2 &&
              programOf(OverlayFunc::Formula) == Program::Overlay2);

void OVL2FUNC(VxState& S) {
  switch (overlayFunc(S.FUNC)) {
    case OverlayFunc::JoinFile:
      JOINDLG(S);
      break;
    case OverlayFunc::Lines:
      if (LINESDLG(S)) {
        // The windows are titled and laid out from the saved counts first, so that CUTOUTSIDE
        // removes what lies outside the new windows, not the old.
        WINTITLES(S);
        WINLAYOUT(S);
        CUTOUTSIDE(S);  // what the user agreed to lose
        S.DIRTY = -1;
      }
      break;
    case OverlayFunc::Formula:
      FORMDLG(S);
      break;
    default:
      break;
  }
}

int VXOVL2() {
  return runOverlay(OVL2FUNC);
}

}  // namespace orv
