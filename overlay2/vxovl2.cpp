#include "overlay2/vxovl2.h"

#include "editor-shared/canvas_windows.h"
#include "editor-shared/overlay_frame.h"
#include "overlay2/formulas.h"
#include "overlay2/joins.h"
#include "overlay2/page_lines.h"

namespace orv {

void OVL2FUNC(VxState& S) {
  switch (S.FUNC) {
    case kFuncJoin:
      JOINDLG(S);
      break;
    case kFuncLines:
      if (LINESDLG(S)) {
        WINTITLES(S);
        WINLAYOUT(S);
        S.DIRTY = -1;
      }
      break;
    case kFuncFormula:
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
