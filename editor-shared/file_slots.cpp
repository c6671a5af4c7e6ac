/*
 * Wraps the slot layer's open so that a failure is reported to the user before the status goes
 * back to the caller, who need not show a message of its own.
 */
#include "editor-shared/file_slots.h"

#include <string>

#include "base/text.h"
#include "recman/btrv.h"
#include "screen/message_box.h"

namespace orv {

Status BTOPEN(BtSlotTable& bt, int slot, int mode, std::string_view name, std::string_view owner) {
  const Status status = SLOTOPEN(bt, slot, mode, name, owner);
  if (status != Status::Ok) OPENFAILED(name, statusNumber(status));
  return status;
}

void OPENFAILED(std::string_view name, int status) {
  std::string said = "Unable to open Btrieve file:~~  " + std::string(name) +
                     "~~  Btrieve error number" + str(status) + "~";
  // A store that never started says what the server refused.
  const std::string why =
      status == statusNumber(Status::ServerGone) ? storeStart().message() : std::string();
  // The extra line break sets the reason apart and is left out when there is none.
  if (!why.empty()) said += "~";
  for (const std::string& l : wrapWords(why, 56)) said += "  " + l + "~";
  ERRMSG(said);
}

}  // namespace orv
