// Key images: a key's segments encoded so that comparing the images byte by byte (memcmp, then
// length) gives the record manager's key order. The key buffer always gets the raw bytes.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recman/recdef.h"

namespace orv {

// The raw bytes of key taken from a record image.
std::string keyBytes(const RecKey& key, std::string_view rec);
// The same written over the start of buf (a key buffer), which grows with blanks when shorter.
void putKeyBytes(std::string& buf, const RecKey& key, std::string_view rec);
// The ordered image of raw key bytes (a key buffer's first keyLength bytes, blank-padded when
// shorter).
std::string keyImage(const RecKey& key, std::string_view raw);
// The ordered image of key in a record; nullopt when the key is null and stays out of its path.
std::optional<std::string> recordKey(const RecKey& key, std::string_view rec);
// The ordered images of every key of def in a record.
std::vector<std::optional<std::string>> recordKeys(const RecDef& def, std::string_view rec);
// The same into keys, reusing its buffers.
void recordKeys(const RecDef& def, std::string_view rec, std::vector<std::optional<std::string>>& keys);

}  // namespace orv
