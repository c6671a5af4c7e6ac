// The data dictionary (FILE.DDF, FIELD.DDF): the data files and fields a window group can
// place, loaded into the group's tables of the shared state block.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "editor-shared/state_block.h"
#include "forms/dictionary.h"

namespace orv {

// Adds the dictionary file name and all its fields to group g. 0 on success, -1 when the file
// is not in FILE.DDF or the group already holds its 5 files, else the status of a failed open.
int DDFLOAD(VxState& S, std::string_view name, int g);
// PICKLIST = the data file names of FILE.DDF in name order, up to the dictionary's own "X$"
// entries. 0 on success, -1 when FILE.DDF lists no file, else the open status.
int DDFLIST(VxState& S);

// A field that a line-item total can sum: data type 1, 8 or 9, a formula, or a name with "~"
// (free form numeric).
bool totallable(std::string_view desc, std::string_view name);

// The display name of a field's data type (shown with its parameters): "STRING (length = n)",
// "INTEGER", "SINGLE PRECISION", "DOUBLE PRECISION" or "UNSUPPORTED".
std::string typeName(int type, int size);

}  // namespace orv
