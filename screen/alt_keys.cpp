#include "screen/alt_keys.h"

#include <string_view>

namespace orv {
namespace {

// The key caps in scan-code order, by keyboard row.
struct AltRow {
  int first;
  std::string_view caps;
};
constexpr AltRow kAltRows[] = {
    {16, "QWERTYUIOP"}, {30, "ASDFGHJKL"}, {44, "ZXCVBNM"}, {120, "1234567890"}};

}  // namespace

bool ALTKEY(std::string& key) {
  if (key.size() != 2) return false;
  const int s = static_cast<unsigned char>(key[1]);
  for (const AltRow& r : kAltRows) {
    if (s >= r.first && s < r.first + static_cast<int>(r.caps.size())) {
      key = std::string(1, r.caps[static_cast<size_t>(s - r.first)]);
      return true;
    }
  }
  return false;
}

}  // namespace orv
