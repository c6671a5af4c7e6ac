/*
 * Overwrites the key only when altCap finds a character for it.
 */
#include "screen/alt_keys.h"

namespace orv {

bool ALTKEY(Key& key) {
  const std::optional<char> cap = altCap(key);
  if (cap) key = charKey(*cap);
  return cap.has_value();
}

}  // namespace orv
