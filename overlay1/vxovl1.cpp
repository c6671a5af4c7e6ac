#include "overlay1/vxovl1.h"

#include "editor-shared/overlay_frame.h"
#include "overlay1/combined_fields.h"
#include "overlay1/set_colors.h"

namespace orv {

void OVL1FUNC(VxState& S) {
  if (S.FUNC == kFuncColors) COLOREDIT();
  if (S.FUNC == kFuncCombine) COMBINE(S);
}

int VXOVL1() {
  return runOverlay(OVL1FUNC);
}

}  // namespace orv
