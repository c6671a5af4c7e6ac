// Combined fields: named fields built from up to 13 parts, pieces of the group's fields and
// constant texts, printed on one line (horizontal) or one below the other (vertical). The
// definition record holds the orientation, the width and the parts' records.
#pragma once
#include <string>
#include <string_view>

#include "runtime/array1.h"

namespace orv {

constexpr int kMaxParts = 13;
constexpr int kHorizontal = 1, kVertical = 2;
constexpr int kCutYes = 1, kCutNo = 2;
// Bytes of a part record before its source name; of a definition before its first slot.
constexpr size_t kPartHead = 13, kCfHead = 27;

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
// Why a part record is not whole ("" when it is): shorter than its head, or its lengths
// reach past its end.
std::string partFault(std::string_view rec);

// The definition: orientation, width, the print lengths of parts 2-13 (vertical), and the 13
// slots, each a 16-bit length and the part record.
std::string cfDefinition(int orientation, const CfParts& parts);
// The orientation byte of a definition; 0 for an empty one.
int cfOrientation(std::string_view definition);
// The slots of a definition; a damaged one gives what lies inside it, the rest empty.
CfParts cfParts(std::string_view definition);
// Why a definition is not whole ("" when it is): no head, an orientation neither horizontal
// nor vertical, a slot that runs past its end or a part that is not whole.
std::string cfFault(std::string_view definition);
// The field-list descriptor of a definition: the width in bytes 10-11, "C" and "H" or "V" in
// bytes 13-14, and for a vertical field the 12 lengths of parts 2-13.
std::string cfDescriptor(std::string_view definition);

}  // namespace orv
