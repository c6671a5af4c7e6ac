#include "recscreen/lock_wait.h"

#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "runtime/stdscreen.h"
#include "screen/topic_help.h"

namespace orv {

Status readLocked(RecordFile& file, int keyno, const std::string& key, std::string& rec) {
  for (;;) {
    const Status st = file.find(keyno, key, rec, Lock::SingleNoWait);
    if (st != Status::RecordLocked && st != Status::FileLocked) return st;
    const ScreenState before = screen();
    const HelpTopic help(topic::RecordInUse);
    KEYFLUSH();
    PROMPTLN(0, "LOCK ACTIVE                                 <Enter>=Retry,   <Esc>=Abort/Exit");
    for (;;) {
      const Key k = WAITKEY();
      if (k.ch() == '\x1b') {
        screen() = before;
        return Status::RecordLocked;
      }
      if (k.ch() == '\r') break;
      BEEP();
    }
    screen() = before;
  }
}

}  // namespace orv
