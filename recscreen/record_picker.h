// A pick list of the records of a file in key order: each line the key and the first text
// field after it, a typed first letter jumping to the keys that begin with it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/checker.h"
#include "runtime/help.h"

namespace orv {

struct PickedRecord {
  bool chosen = false;   // false: Esc
  bool first = false;    // the extra first line (such as "<Add a record>") was chosen
  std::string record;    // the record chosen
};

// Offers the records of file whose key keyno begins with prefix, up to a few thousand, under
// title; firstLine, when not empty, is an extra line before them. Returns what the user chose.
PickedRecord pickRecord(Checker& checker, RecordFile& file, int keyno, std::string_view prefix,
                        std::string_view title, Topic help, std::string_view firstLine = {});
// The line a record has in the list.
std::string pickLine(Checker& checker, std::string_view file, std::string_view rec);
// Lines as wide as the widest, so that a list shows them left-aligned.
void padToWidest(std::vector<std::string>& lines);

}  // namespace orv
