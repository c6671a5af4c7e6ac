// A table of the installation file by name, for the programs that keep their own options
// there (the posting menu reads [posting]). Apart from install.h so that only they parse toml.
#pragma once
#include <toml++/toml.h>
#include <string_view>

namespace orv {

// The top-level table `name` of this process's installation file; nullptr when absent.
const toml::table* installTable(std::string_view name);

}  // namespace orv
