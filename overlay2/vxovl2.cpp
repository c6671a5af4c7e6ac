/*
 * Picks the dialog for the code in FUNC, run through runOverlay; saved page lines also rebuild
 * titles and layout and set DIRTY here, while JOINDLG sets it itself.
 */
#include "overlay2/vxovl2.h"

#include "editor-shared/vxovl.h"
#include "editor-shared/vxwin.h"
#include "overlay2/vxformul.h"
#include "overlay2/vxjoin.h"
#include "overlay2/vxlines.h"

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
