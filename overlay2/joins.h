// Joined files: a data file added to a window group with the rule that finds its record, a
// field of the group as the key and an index of the new file of the same total length as the
// key path. Dialog "Join file".
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "editor-shared/state_block.h"
#include "forms/join.h"

namespace orv {

constexpr int kMaxSegments = 24;

// One index of a data file: its fields as "[name]+[name]" (cut to 37 characters and "..."
// beyond 40), their total length and the key number.
struct IndexEntry {
  std::string text;
  int length = 0;
  int keyNo = 0;
};

// The indexes of the dictionary file name whose total length is keySize (all when 0), in key
// order, at most 24; keys stop at the first one without a segment 0. Returns 0, -1 when the
// file is not in FILE.DDF, FIELD.DDF cannot be opened or a segment's field is missing, else
// the open status of a dictionary file; the list is empty on any failure.
int IDXLIST(BtSlotTable& bt, std::string_view name, int keySize, std::vector<IndexEntry>& list);

// The dialog over the group CURGRP.
void JOINDLG(VxState& S);

}  // namespace orv
