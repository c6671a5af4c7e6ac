// Inventory issues to jobs entered in a batch: rows of "IVJC" through the checks of every
// write and the rules of an issue (units above zero unless returns are allowed, the item's
// description when the row gives none, a warning when the location has too few on hand).
#pragma once
#include <istream>
#include <string>

#include "records/import.h"

namespace orv {

// Imports the rows of in (called name in the lines) into "IVJC"; see importRows.
ImportReport importIssues(Checker& checker, const std::string& name, std::istream& in,
                          bool returns, const std::function<void(int line)>& progress = {});

}  // namespace orv
