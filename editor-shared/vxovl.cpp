/*
 * Runs one overlay function on the state inherited at start, then passes the state on to
 * VXEDIT.EXE.
 */
#include "editor-shared/vxovl.h"

#include <string>
#include <utility>

#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "screen/orverror.h"
#include "screen/orvmisc.h"

namespace orv {

int runOverlay(void (&function)(VxState&)) {
  RTINIT();
  STATLINE();
  CUROFF();  // the dialogs show a cursor only in their entry fields
  VxState S;
  if (auto block = inheritedBlock(kStateKind))
    if (auto handed = loadState(*block)) S = std::move(*handed);
  function(S);
  // Getting past this call means the start failed, with the reason in why.
  const std::string why = STARTPROG("VXEDIT.EXE", saveState(S));
  ERRMSG("Unable to start VXEDIT.EXE.~~" + why.substr(0, 70) + "~");
  RTDONE();
  return 1;
}

}  // namespace orv
