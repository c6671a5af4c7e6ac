/*
 * Maps the function code in the shared block to the colour screen or the combined fields and hands
 * that dispatcher to the common overlay runner.
 */
#include "overlay1/vxovl1.h"

#include "editor-shared/function_codes.h"
#include "editor-shared/overlay_frame.h"
#include "overlay1/combined_fields.h"
#include "overlay1/set_colors.h"

namespace orv {

// Stops the build when a code handled below is assigned to another program.
static_assert(programOf(OverlayFunc::EditColors) == Program::Overlay1 &&
              programOf(OverlayFunc::CombineFields) == Program::Overlay1);

void OVL1FUNC(VxState& S) {
  switch (overlayFunc(S.FUNC)) {
    case OverlayFunc::EditColors:
      COLOREDIT();
      break;
    case OverlayFunc::CombineFields:
      COMBINE(S);
      break;
    default:
      break;
  }
}

int VXOVL1() {
  return runOverlay(OVL1FUNC);
}

}  // namespace orv
