// The posting block as the menu program fills it: the [posting] table of the installation file,
// the installation values and the files of slots 2, 3, 4, 5 and 10.
#pragma once
#include "posting/postblock.h"

namespace orv {

// The block for a posting run of this process's installation, slots marked open.
PostBlock postBlockFromInstall();

}  // namespace orv
