// A window group's field list as a page has it: the system default fields every page starts
// with, the fields of its data files from the dictionary, and the page's own entries (combined
// fields and formulas), each a name and a descriptor.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct FieldEntry {
  std::string name;
  std::string desc;  // file, type, offset, size, decimals and kind ("X ", "S ", "F", "CH", "CV")
  bool operator==(const FieldEntry&) const = default;
};
using FieldList = std::vector<FieldEntry>;

// The descriptor of a system default field: 7 zero bytes, offset and size, a zero, "S ".
std::string systemDesc(int offset, int size);
// The system default fields of group g (1 header and footer, 2 line items) in list order.
FieldList systemFields(int g);

// Descriptor byte 13 marks the entries a page stores itself: combined fields and formulas.
bool storedField(std::string_view desc);

// The fields of a descriptor as the printer reads them.
struct FieldDesc {
  char kind = 'X';  // byte 13: X dictionary, S system default, F formula, C combined
  int file = 0, type = 0, offset = 0, size = 0, decimals = 0;
};
FieldDesc parseDesc(std::string_view desc);

}  // namespace orv
