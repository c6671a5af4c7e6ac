// Where a record-manager file of the editor programs lives: the directory a bare file name is
// opened from, by the installation's root, module drives, company, station and work directory,
// and the owner name its Open takes (the dictionary files take the dictionary owner name).
#pragma once
#include <string>
#include <string_view>

namespace orv {

// directory: where to open name from, without a trailing "\"; empty when name carries a drive.
// owner: the caller's owner name on entry, the NUL-terminated owner string for Open on return.
// reserved is not used.
void FPATH(std::string_view name, int reserved, std::string& directory, std::string& owner);

}  // namespace orv
