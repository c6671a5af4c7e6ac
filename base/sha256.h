// SHA-256, for the owner names of record files: only a salted digest of a name is ever stored;
// and random bytes for the salts.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// The 32-byte digest of data.
std::array<uint8_t, 32> sha256(std::string_view data);
// n bytes from the kernel's random source.
std::string randomBytes(size_t n);

}  // namespace orv
