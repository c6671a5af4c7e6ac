#include "editor-shared/overlay_frame.h"

#include <string>

#include "editor-shared/function_codes.h"
#include "runtime/display.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "screen/message_box.h"
#include "screen/status_line.h"

namespace orv {

int runOverlay(void (&function)(VxState&)) {
  RTINIT();
  STATLINE();
  CUROFF();  // the dialogs show a cursor only in their entry fields
  VxState S = inheritedState();
  const VxState given = S;
  try {
    function(S);
  } catch (const LeaveRequested&) {
    S = given;  // left at the notice of a too small terminal: the function is cancelled
  }
  const std::string editor(programName(Program::Editor));
  const std::string why = STARTPROG(editor, saveState(S));
  ERRMSG("Unable to start " + editor + ".~~" + why.substr(0, 70) + "~");
  RTDONE();
  return 1;
}

}  // namespace orv
