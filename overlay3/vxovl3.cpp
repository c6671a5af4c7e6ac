/*
 * Passes the FUNC code of the shared block to one of two dialogs through runOverlay.
 */
#include "overlay3/vxovl3.h"

#include "editor-shared/function_codes.h"
#include "editor-shared/overlay_frame.h"
#include "overlay3/print_attributes.h"
#include "overlay3/printer_codes_dialog.h"

namespace orv {

// The build stops if either code is assigned to another program, so that table and this switch
// cannot drift apart unnoticed.
static_assert(programOf(OverlayFunc::PrintAttributes) == Program::Overlay3 &&
              programOf(OverlayFunc::PrinterCodes) == Program::Overlay3);

void OVL3FUNC(VxState& S) {
  switch (overlayFunc(S.FUNC)) {
    case OverlayFunc::PrintAttributes:
      PRINTATTR(S);
      break;
    case OverlayFunc::PrinterCodes:
      PRNCODES(S);
      break;
    default:
      break;
  }
}

int VXOVL3() {
  return runOverlay(OVL3FUNC);
}

}  // namespace orv
