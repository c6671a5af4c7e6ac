// Alt-keys as the letter or digit on their key cap (type-ahead in lists and menus).
#pragma once
#include "runtime/keys.h"

namespace orv {

// An Alt-letter or Alt-digit key becomes that upper-case letter or digit (true); any other key
// is left as it is (false).
bool ALTKEY(Key& key);

}  // namespace orv
