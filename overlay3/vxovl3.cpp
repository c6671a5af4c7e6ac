#include "overlay3/vxovl3.h"

#include "overlay3/vxprattr.h"
#include "overlay3/vxprcode.h"
#include "runtime/progstart.h"
#include "runtime/system.h"
#include "screen/orverror.h"
#include "screen/orvmisc.h"

namespace orv {

void OVL3FUNC(VxState& S) {
  if (S.FUNC == kFuncPrintAttr) PRINTATTR(S);
  if (S.FUNC == kFuncPrinterCodes) PRNCODES(S);
}

int VXOVL3() {
  RTINIT();
  STATLINE();
  VxState S;
  // Started without a form (not by the editor), the editor gets an empty block and starts afresh.
  if (auto block = inheritedBlock(kStateKind)) {
    if (auto handed = loadState(*block)) S = std::move(*handed);
  }
  OVL3FUNC(S);
  const std::string why = STARTPROG("VXEDIT.EXE", saveState(S), kStateKind);
  ERRMSG("Unable to start VXEDIT.EXE.~~" + why.substr(0, 70) + "~");
  RTDONE();
  return 1;
}

}  // namespace orv
