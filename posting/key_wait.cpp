/*
 * Joins two runtime calls into the one step taken before a key wait.
 */
#include "posting/key_wait.h"

#include "runtime/keyboard.h"
#include "runtime/system.h"

namespace orv {

void ABMAC() {
  SCRLNOTE();
  ABMAC2();
}

}  // namespace orv
