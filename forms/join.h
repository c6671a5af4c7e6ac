// The join of a data file to its window group, kept in WGMARK: the rule that finds the joined
// file's record, a field of the group as the key and the index of the joined file it is
// looked up in.
#pragma once
#include <string>
#include <string_view>

namespace orv {

constexpr int kMaxKeys = 24, kKeyTextLen = 40;

struct JoinDef {
  int key = 0;        // key number of the joined file
  std::string file;   // the joined file's dictionary name
  std::string field;  // the group's key field
  std::string index;  // the index's fields as the dialog showed them
  bool operator==(const JoinDef&) const = default;
};

// The definition: "J", key number, the lengths of file name, key field name and key text
// (16-bit each), then the three texts; names without trailing blanks.
std::string JOINDEF(int keyNo, std::string_view file, std::string_view keyField,
                    std::string_view keyText);
// A definition read back; lengths that run past its end take what is there.
JoinDef parseJoin(std::string_view def);
// Why a definition is not whole ("" when it is): not a "J" record, shorter than its head, or
// its lengths do not add up to its size.
std::string joinFault(std::string_view def);

}  // namespace orv
