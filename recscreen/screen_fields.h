// The fields of a record as a screen shows them: from the data dictionary where it describes
// the file (the installation's own names, types and decimals), else from the file's layout.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "records/checker.h"

namespace orv {

struct ScreenField {
  enum class Kind { Text, Integer, Real };
  std::string label;  // as shown
  std::string name;   // the layout's name, which the checks use; empty when none is there
  int offset = 0, size = 0;
  Kind kind = Kind::Text;
  int decimals = 0;
  const Reference* ref = nullptr;  // the reference whose last field this is (a pick list)
  std::string refRecords;          // what the file referred to holds, as users say it
};

// What file holds, as users say it: its layout's record name made plural ("customers",
// "item locations", "salespeople"); the file's code when no layout describes it.
std::string recordsName(const Checker& checker, std::string_view file);

// The fields of file: the dictionary's when FILE.DDF names the file, else the layout's; empty
// when neither describes it. The references come from checker.
std::vector<ScreenField> screenFields(Checker& checker, std::string_view file);
// The number mask of a field: its digits, thousands separators and decimals.
std::string maskOf(const ScreenField& f);
// The index of the field named name (a layout name), or -1.
int fieldIndex(const std::vector<ScreenField>& fields, std::string_view name);

}  // namespace orv
