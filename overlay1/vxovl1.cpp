#include "overlay1/vxovl1.h"

#include <string>

#include "overlay1/vxcolors.h"
#include "overlay1/vxcombin.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "screen/orverror.h"
#include "screen/orvmisc.h"

namespace orv {

void OVL1FUNC(VxState& S) {
  if (S.FUNC == kFuncColors) COLOREDIT();
  if (S.FUNC == kFuncCombine) COMBINE(S);
}

int VXOVL1() {
  RTINIT();
  STATLINE();
  CUROFF();  // the dialogs show a cursor only in their entry fields
  // Without a block (started on its own) FUNC is 0: nothing to do but start the editor afresh.
  VxState S;
  if (auto block = inheritedBlock(kStateKind))
    if (auto handed = loadState(*block)) S = std::move(*handed);
  OVL1FUNC(S);
  RTDONE();
  std::string why = STARTPROG("VXEDIT.EXE", saveState(S));
  ERRMSG("Unable to start VXEDIT.EXE.~~" + why.substr(0, 70) + "~");
  RTDONE();
  return 1;
}

}  // namespace orv
