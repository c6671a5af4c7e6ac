#include "overlay2/vxovl2.h"

#include <cstdio>
#include <utility>

#include "editor-shared/vxwin.h"
#include "overlay2/vxformul.h"
#include "overlay2/vxjoin.h"
#include "overlay2/vxlines.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "screen/orvmisc.h"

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
  RTINIT();
  // Started on its own the block is the zeroed one of a first start: no function, and the
  // editor begins afresh.
  VxState S;
  if (auto block = inheritedBlock(kStateKind)) {
    if (auto handed = loadState(*block)) S = std::move(*handed);
  }
  STATLINE();
  CUROFF();  // the dialogs show a cursor only in their entry fields
  OVL2FUNC(S);
  RTDONE();
  std::string why = STARTPROG("VXEDIT.EXE", saveState(S));
  std::fprintf(stderr, "vxovl2: %s\n", why.c_str());
  return 1;
}

}  // namespace orv
