#include "editor-shared/file_slots.h"

#include <string>

#include "base/text.h"
#include "screen/message_box.h"

namespace orv {

Status BTOPEN(BtSlotTable& bt, int slot, int mode, std::string_view name, std::string_view owner) {
  const Status status = SLOTOPEN(bt, slot, mode, name, owner);
  if (status != Status::Ok) OPENFAILED(name, statusNumber(status));
  return status;
}

void OPENFAILED(std::string_view name, int status) {
  ERRMSG("Unable to open Btrieve file:~~  " + std::string(name) + "~~  Btrieve error number" +
         str(status) + "~");
}

}  // namespace orv
