#include "overlay3/vxovl3.h"

#include "editor-shared/overlay_frame.h"
#include "overlay3/print_attributes.h"
#include "overlay3/printer_codes_dialog.h"

namespace orv {

void OVL3FUNC(VxState& S) {
  if (S.FUNC == kFuncPrintAttr) PRINTATTR(S);
  if (S.FUNC == kFuncPrinterCodes) PRNCODES(S);
}

int VXOVL3() {
  return runOverlay(OVL3FUNC);
}

}  // namespace orv
