// The item stream of a stored page: a 13-byte header with the line counts, one item per text
// line, file, element, table entry and page setting, and the end mark "99", cut into the
// 506-byte parts of the definition records.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "editor-shared/vxstate.h"

namespace orv {

// Bytes of the stream in one definition record.
constexpr int kPagePart = 506;

// Descriptor byte 13 marks the field entries a page stores itself: combined fields and
// formulas.
bool storedField(std::string_view desc);

// The stream of the page in the block, with the end mark, blank-padded to a whole number of
// parts (at least one).
std::string PAGESTREAM(const VxState& S);

// Loads one data file from the dictionary into a window group (the F items).
using FileLoader = std::function<void(VxState& S, int group, const std::string& name)>;

// Resets the form and loads a stream into it; a stream that does not begin with "1.0" leaves
// the reset page. Nothing in the stream is trusted: an item whose digit, index or length lies
// outside the block's limits is skipped, and loading ends at a length that cannot be framed,
// so a damaged page loads what is sound. Afterwards each combined-field element is tied again
// to its combined field by name. False when the stream is damaged: an item had to be skipped,
// or the stream ends without its end mark.
bool LOADSTREAM(VxState& S, std::string_view stream, const FileLoader& loadFile);

}  // namespace orv
