// A stand-in overlay program for the round-trip test: it marks the block in ways the editor
// must keep (a text line, the form name and page) and starts the editor again.
#include <string>

#include "base/pad.h"
#include "editor-shared/state_block.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "screen/status_line.h"

int main() {
  using namespace orv;
  RTINIT();
  auto block = inheritedBlock(kStateKind);
  if (!block) return 1;
  auto S = loadState(*block);
  if (!S) return 1;
  S->TEXT(S->CURWIN, 2) = PADR("overlay ran FUNC " + std::to_string(S->FUNC), kMaxCol);
  S->FORMNAME = "Invoice B";
  S->PAGE = 2;
  STATLINE();
  RTDONE();
  STARTPROG("VXEDIT.EXE", saveState(*S));
  return 1;
}
