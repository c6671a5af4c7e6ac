/*
 * Gives runOverlay a function that runs the dialog matching FUNC on the shared block.
 */
#include "overlay3/vxovl3.h"

#include "editor-shared/vxovl.h"
#include "overlay3/vxprattr.h"
#include "overlay3/vxprcode.h"

namespace orv {

void OVL3FUNC(VxState& S) {
  if (S.FUNC == kFuncPrintAttr) PRINTATTR(S);
  if (S.FUNC == kFuncPrinterCodes) PRNCODES(S);
}

int VXOVL3() {
  return runOverlay(OVL3FUNC);
}

}  // namespace orv
