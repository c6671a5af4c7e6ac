// The posting block as the menu program fills it: the [posting] table of the installation file,
// the installation values and the files of slots 2, 3, 4, 5 and 10.
#pragma once
#include "postdata/postblock.h"
#include "runtime/install.h"

namespace orv {

// The block for a posting run of this process's installation, slots marked open. An option of
// a wrong type or out of range throws InstallError naming it, its value and what is allowed.
PostBlock postBlockFromInstall();
// Such an error as a message window text: the file on a line of its own.
std::string optionErrorText(const InstallError& e);

}  // namespace orv
