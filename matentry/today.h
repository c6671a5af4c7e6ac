// Today's date as the entry and the proof list write it.
#pragma once
#include <string>

namespace orv {

// Today in the local time zone through an strftime format ("%m%d%y", "%m/%d/%y").
std::string todayText(const char* format);

}  // namespace orv
