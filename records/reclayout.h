// Record layouts and key definitions as the recutil tool and the setup tool write them: a
// layout names the fields of a record image (offset from 0, size, type), a key definition
// is "OFFSET:LENGTH:TYPE[+...][,dup][,mod][,desc]". Records travel as JSON objects.
#pragma once
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "recman/recdef.h"

namespace orv {

// A bad layout, key definition or record line; the message says what and where.
struct RecError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The record manager's limits: record length, and the bytes of one key.
constexpr int kMaxRecLen = 65535, kMaxKeyLen = 255;

// Key definition text to key; flag desc makes every segment descending.
RecKey parseKeyDef(std::string_view def);
// The definition text of a key, as parseKeyDef reads it.
std::string keyDefText(const RecKey& key);
// Throws RecError unless the record length is in range and every key lies inside the record.
void checkKeys(const RecDef& def);

struct LayoutField {
  std::string name;
  int offset = 0, size = 0;
  std::string type;  // text, int16, int32, uint8, float32, float64, bytes
};

struct Layout {
  std::string record, file, description;
  int length = 0;
  std::vector<std::string> keys;  // key definitions, key 0 first
  std::string owner;              // "dictionary" when the file takes the dictionary owner name
  std::vector<LayoutField> fields;
};

// Throws RecError saying what is wrong: numbers are integers in range, fields and keys lie
// inside the record.
Layout parseLayout(std::string_view jsonText);
Layout readLayout(const std::string& path);

using Json = nlohmann::ordered_json;

// A record image as JSON: typed fields in layout order, or {"hex": ...} without a layout.
Json recordToJson(const Layout* layout, std::string_view rec);
// The image of length reclen for a JSON record; fields not given are blank (text, bytes) or
// zero (numbers). Throws RecError naming the field.
std::string recordFromJson(const Layout* layout, const Json& j, int reclen);

}  // namespace orv
