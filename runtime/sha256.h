// SHA-256, for the owner names of record files: only a salted digest of a name is ever stored.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace orv {

// The 32-byte digest of data.
std::array<uint8_t, 32> sha256(std::string_view data);

}  // namespace orv
