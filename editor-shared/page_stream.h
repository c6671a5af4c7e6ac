// The page in the designer's block and the stored page of forms/page.h: the one made from the
// other, and the page read from the form file into the block with its style sheet.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "editor-shared/state_block.h"
#include "forms/page.h"
#include "forms/storage.h"

namespace orv {

// The form files the block names.
FormFiles formFilesOf(const VxState& S);
// The title key of a form name for the block's module and program.
std::string titleKey(const VxState& S, std::string_view name);

// The page in the block as it is stored.
StoredPage pageOf(const VxState& S);
// The stream of the page in the block (pageStream of pageOf).
std::string PAGESTREAM(const VxState& S);

// Loads one data file from the dictionary into a window group (the F items).
using FileLoader = std::function<void(VxState& S, int group, const std::string& name)>;

// Resets the form to the page's geometry and puts a stored page into the block: its data files
// through loadFile, its own field entries at the places they were saved in (before the fields
// of a file joined after them, else after the dictionary's). False when an entry finds the
// group's field list full.
bool PUTPAGE(VxState& S, const StoredPage& page, const FileLoader& loadFile);
// readPage of the stream (the block's geometry the prior one), put into the block; false when
// the stream is damaged (see readPage) or PUTPAGE refused an entry.
bool LOADSTREAM(VxState& S, std::string_view stream, const FileLoader& loadFile);

struct PageRead {
  Status status = Status::Ok;  // of the open when it failed, else of the close
  bool read = false;           // the block holds the page asked for; nothing changed otherwise
  bool damaged = false;        // the stored page could not be read whole (see LOADSTREAM)
};
// Reads page `page` of the form into the block and loads its style sheet; a page without
// records is the reset page. LOADPAGE and the saves keep the stamp of the current page in
// PAGESTAMP.
PageRead LOADPAGE(VxState& S, int form, int page);

}  // namespace orv
