// The item stream of a stored page: a 13-byte header with the line counts, one item per text
// line, file, element, table entry and page setting, and the end mark "99", cut into the
// 506-byte parts of the definition records.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "editor-shared/state_block.h"

namespace orv {

// Bytes of the stream in one definition record.
constexpr int kPagePart = 506;
// Slot of the definition file; a page has at most 999 records, sequence 1000 would be the
// first of the next page.
constexpr int kDefnSlot = 15, kMaxSeq = 999;
// The definition record: its key (form number and index), then its part of the stream.
constexpr size_t kDefnForm = 0, kDefnIndex = 2;
constexpr RecField kDefnPart{4, size_t(kPagePart)};

// Key of definition record seq of a page: form number and (page - 1) x 1000 + seq.
std::string defnKey(int form, int page, int seq);
// The title key of a form name: module code, program identifier and name (2, 8, 40 bytes).
std::string titleKey(const VxState& S, std::string_view name);
// The stored stream of a page, 506 bytes a record up to the first missing record; the
// definition file is open in its slot.
std::string STREAMREAD(VxState& S, int form, int page);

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

// The stamp of a stored page stream (a digest; a page not on file, "", has one too). LOADPAGE
// and the saves keep the stamp of the current page in PAGESTAMP.
std::string pageStamp(std::string_view stream);
struct PageRead {
  Status status = Status::Ok;  // of the open when it failed, else of the close
  bool read = false;           // the block holds the page asked for; nothing changed otherwise
  bool damaged = false;        // the stored page could not be read whole (see LOADSTREAM)
};
// Reads page `page` of the form into the block and loads its style sheet; a page without
// records is the reset page.
PageRead LOADPAGE(VxState& S, int form, int page);

}  // namespace orv
