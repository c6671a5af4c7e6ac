/*
 * Reads records with a lock request that returns at once, and leaves the waiting to the user:
 * waitedRead repeats the read on Enter and gives up on Esc. saveOverRead needs such a locked read,
 * compares the record with the copy read earlier and only then updates it. When it has the lock
 * but does not write, it releases it.
 */
#include "recscreen/lock_wait.h"

#include <functional>

#include "records/write_failure.h"
#include "recscreen/scheme_colors.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "runtime/stdscreen.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/shortlist.h"
#include "screen/topic_help.h"

namespace orv {

namespace {

// Reads with read until no other station holds the record, asking on line 25 meanwhile.
Status waitedRead(const std::function<Status()>& read) {
  for (;;) {
    const Status st = read();
    if (st != Status::RecordLocked && st != Status::FileLocked) return st;
    const ScreenState before = screen();
    const HelpTopic help(topic::RecordInUse);
    // Keys typed ahead are dropped, so that they cannot answer the prompt before the user has seen
    // it.
    KEYFLUSH();
    PROMPTLN(0, "LOCK ACTIVE                                 <Enter>=Retry,   <Esc>=Abort/Exit");
    for (;;) {
      const Key k = WAITKEY();
      if (k.ch() == '\x1b') {
        screen() = before;
        // Giving up on a locked file is also reported as RecordLocked, so callers have one status
        // to test for.
        return Status::RecordLocked;
      }
      if (k.ch() == '\r') break;
      BEEP();
    }
    screen() = before;
  }
}

}  // namespace

Status readLocked(RecordFile& file, int keyno, const std::string& key, std::string& rec) {
  return waitedRead([&] { return file.find(keyno, key, rec, Lock::SingleNoWait); });
}

Status readLockedAt(RecordFile& file, int32_t pos, std::string& rec) {
  return waitedRead([&] { return file.readAt(pos, rec, Lock::SingleNoWait); });
}

std::optional<Problem> saveOverRead(RecordFile& file, const std::function<Status(std::string&)>& readNow,
                                    std::string& asRead, std::string& r, Topic help) {
  std::string current;
  const Status st = readNow(current);
  if (st == Status::RecordLocked) return Problem{"", ""};  // the user gave up: keep the screen
  if (st != Status::Ok) return Problem{"", "This record is no longer on file."};
  if (current != asRead) {
    popupMessage(std::string(kChangedElsewhere) + "~");
    // Only choice 2 writes over the other station's change; any other result reloads the record
    // and drops the edits in r.
    if (popupChoice(18, 24, kMessageStyle, "", "Reload the record,Save mine over it", help, "") !=
        2) {
      (void)file.unlock();
      r = asRead = current;
      return Problem{"", ""};
    }
  }
  const Status up = file.update(r);
  if (up == Status::Ok) {
    // asRead follows what is now on file, so that a later save does not take this one for another
    // station's change.
    asRead = r;
    return std::nullopt;
  }
  (void)file.unlock();
  return Problem{"", writeFailure("The record cannot be written", up) + "."};
}

}  // namespace orv
