// Print-code names, pickers and the small size texts shown in dialogs and window titles.
#pragma once
#include <string>

namespace orv {

// "1 line", else count + " lines" ("0 lines", "66 lines").
std::string LINETEXT(int count);
// "1 record", else count + " records".
std::string RECTEXT(int count);

}  // namespace orv
