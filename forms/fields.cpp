/*
 * Supplies the built-in fields of a window group and translates field descriptors to and from
 * their byte layout. systemFields turns a fixed table into list entries through systemDesc, and
 * parseDesc reads the same byte positions back.
 */
#include "forms/fields.h"

#include "base/bytes.h"

namespace orv {
namespace {

struct SysField {
  const char* name;
  int offset, size;
};
// Each offset is the previous offset plus the previous size, starting at 1, so a changed size
// shifts the rows after it: @PgNo at 7 with size 4 puts @Terms at 11.
constexpr SysField kGroup1[] = {
    {"@Date", 1, 6},          {"@PgNo", 7, 4},          {"@Terms", 11, 15},
    {"@FOB", 26, 15},         {"@ShipVia", 41, 15},     {"@L2ShortDesc", 56, 10},
    {"@L3ShortDesc", 66, 10}, {"@L4ShortDesc", 76, 10}, {"@COShortDesc", 86, 10},
    {"@L2LongDesc", 96, 30},  {"@L3LongDesc", 126, 30}, {"@L4LongDesc", 156, 30},
    {"@COLongDesc", 186, 30},
};
constexpr SysField kGroup2[] = {
    {"@Date", 1, 6},          {"@TranDesc", 7, 15},     {"@L2ShortDesc", 22, 10},
    {"@L3ShortDesc", 32, 10}, {"@L4ShortDesc", 42, 10}, {"@COShortDesc", 52, 10},
    {"@L2LongDesc", 62, 30},  {"@L3LongDesc", 92, 30},  {"@L4LongDesc", 122, 30},
    {"@COLongDesc", 152, 30},
};

}  // namespace

std::string systemDesc(int offset, int size) {
  return std::string(7, '\0') + mki(offset) + mki(size) + std::string(1, '\0') + "S ";
}

FieldList systemFields(int g) {
  FieldList out;
  auto add = [&](const auto& table) {
    for (const SysField& f : table) out.push_back({f.name, systemDesc(f.offset, f.size)});
  };
  // Any group number other than 2 gets the first table.
  if (g == 2)
    add(kGroup2);
  else
    add(kGroup1);
  return out;
}

bool storedField(std::string_view desc) {
  return desc.size() >= 13 && (desc[12] == 'C' || desc[12] == 'F');
}

FieldDesc parseDesc(std::string_view d) {
  FieldDesc f;
  // A descriptor too short to hold its kind counts as a dictionary field.
  f.kind = d.size() > 12 ? d[12] : 'X';
  f.file = getI16(d, 0);
  f.type = d.size() > 6 ? static_cast<unsigned char>(d[6]) : 0;
  f.offset = getI16(d, 7);
  f.size = getI16(d, 9);
  f.decimals = d.size() > 11 ? static_cast<unsigned char>(d[11]) : 0;
  return f;
}

}  // namespace orv
