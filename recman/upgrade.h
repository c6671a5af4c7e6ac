// Record files of the earlier layout, where each record file was a database of its own (tables
// meta, keyseg and rec), moved into their directory's database.
#pragma once
#include <string>
#include <vector>

#include "recman/btcodes.h"

namespace orv {

// Whether directory dir holds a record file of the earlier layout.
bool holdsOldLayout(const std::string& dir);

// Moves every record file of the earlier layout in dir into the directory's database, with its
// records, their positions and the order of their duplicates, then removes the old files. Ok
// or the status of the failure; moved gets the names of the files moved. Run again after an
// interruption, it finishes the work.
Status upgradeDirectory(const std::string& dir, std::vector<std::string>& moved);

}  // namespace orv
