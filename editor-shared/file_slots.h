// The designer's open of a record file in a slot: the slot layer's, with the message that says
// why a file could not be opened.
#pragma once
#include <string_view>

#include "forms/file_slots.h"

namespace orv {

// SLOTOPEN; a failing Open shows the open-failure message.
Status BTOPEN(BtSlotTable& bt, int slot, int mode, std::string_view name, std::string_view owner);
// The open-failure message of file name with the record manager's status number.
void OPENFAILED(std::string_view name, int status);

}  // namespace orv
