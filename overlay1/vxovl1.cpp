/*
 * Runs the colour screen or the combined-field editor, as FUNC in the shared state says.
 */
#include "overlay1/vxovl1.h"

#include "editor-shared/vxovl.h"
#include "overlay1/vxcolors.h"
#include "overlay1/vxcombin.h"

namespace orv {

void OVL1FUNC(VxState& S) {
  if (S.FUNC == kFuncColors) COLOREDIT();
  if (S.FUNC == kFuncCombine) COMBINE(S);
}

int VXOVL1() {
  return runOverlay(OVL1FUNC);
}

}  // namespace orv
