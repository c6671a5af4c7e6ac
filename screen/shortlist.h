// The pop-up list over a short comma-separated list such as "Save changes,Cancel changes".
#pragma once
#include <string>
#include <string_view>

#include "runtime/array1.h"
#include "screen/picklist.h"

namespace orv {

// The items of a comma-separated list; room for 8, further items are left out.
Arr1<std::string, 8> splitItems(std::string_view list);

// Up to 8 items split at ","; returns the chosen item number, 0 for Esc or an empty list.
int BOUNCEL(int row, int col, ListStyle style, std::string_view title, std::string_view list,
            Topic helpTopic, std::string_view current);

}  // namespace orv
