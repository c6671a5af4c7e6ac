// The call the posting program makes before every wait for a key.
#pragma once

namespace orv {

// SCRLNOTE, then ABMAC2.
void ABMAC();

}  // namespace orv
