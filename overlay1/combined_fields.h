// Combined fields: named fields built from up to 13 parts, pieces of the group's fields and
// constant texts, printed on one line (horizontal) or one below the other (vertical). Their
// definitions live in CF, and each has an entry of its own in the group's field list.
#pragma once
#include <string>
#include <string_view>

#include "editor-shared/state_block.h"
#include "runtime/array1.h"

namespace orv {

constexpr int kMaxParts = 13;
constexpr int kHorizontal = 1, kVertical = 2;
constexpr int kCutYes = 1, kCutNo = 2;

// One part: a piece of a field of the group, or a constant text in single quotes.
struct CfPart {
  int start = 1;       // first byte of the source printed (1-based)
  int printLen = 0;    // bytes printed
  int size = 0;        // the field's size in bytes, or the text's length
  int cut = kCutYes;   // what to drop: trailing spaces, a blank field, a text after a blank field
  std::string source;  // field name, or "'" + text + "'"
  std::string format;  // output format; "constant" for a text
  bool isText() const { return source.starts_with('\''); }
  bool operator==(const CfPart&) const = default;
};

// The 13 part records of a combined field; an empty string is an empty slot.
using CfParts = Arr1<std::string, kMaxParts>;

// The part record: six 16-bit fields, the cut flag byte, the source name and the format.
std::string partRecord(const CfPart& p);
// The part of a record; lengths reaching past the record are cut to what is there.
CfPart parsePart(std::string_view rec);

// The definition: orientation, width, the print lengths of parts 2-13 (vertical), and the 13
// slots, each a 16-bit length and the part record.
std::string cfDefinition(int orientation, const CfParts& parts);
// The slots of a definition; a damaged one gives what lies inside it, the rest empty.
CfParts cfParts(std::string_view definition);
// The field-list descriptor of a definition: the width in bytes 10-11, "C" and "H" or "V" in
// bytes 13-14, and for a vertical field the 12 lengths of parts 2-13.
std::string cfDescriptor(std::string_view definition);

// "Yes" for chr(1), "No " for chr(2), three blanks otherwise.
std::string YESNO(std::string_view flag);
// Outside min..max: the range message, and true.
bool RANGECHK(int min, int max, int value);

// The combined-field editor over the current window group CURGRP.
void COMBINE(VxState& S);

}  // namespace orv
