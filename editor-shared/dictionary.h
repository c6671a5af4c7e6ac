// The data dictionary (FILE.DDF, FIELD.DDF): the data files and fields a window group can
// place, loaded into the group's tables of the shared state block.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "editor-shared/state_block.h"

namespace orv {

// The dictionary's records. FILE.DDF: a data file's id, name and location. FIELD.DDF: a field's
// id, file, name, data type, offset and size. INDEX.DDF: a key segment's file, field, key number
// and segment number.
constexpr size_t kDdfFileId = 0;
constexpr RecField kDdfFileName{2, 20}, kDdfFileLocation{22, 64};
constexpr size_t kDdfFieldId = 0, kDdfFieldFile = 2, kDdfFieldType = 24, kDdfFieldOffset = 25,
                 kDdfFieldSize = 27;
constexpr RecField kDdfFieldName{4, 20};
constexpr size_t kDdfIndexFile = 0, kDdfIndexField = 2, kDdfIndexKey = 4, kDdfIndexSegment = 6;

// Adds the dictionary file name and all its fields to group g. 0 on success, -1 when the file
// is not in FILE.DDF or the group already holds its 5 files, else the status of a failed open.
int DDFLOAD(VxState& S, std::string_view name, int g);
// PICKLIST = the data file names of FILE.DDF in name order, up to the dictionary's own "X$"
// entries. 0 on success, -1 when FILE.DDF lists no file, else the open status.
int DDFLIST(VxState& S);

// Where a dictionary file's records are and the segments of one of its keys: the file's
// location in FILE.DDF and, from INDEX.DDF and FIELD.DDF, each segment's field in segment order.
struct DictKeySegment {
  int offset = 0, size = 0, type = 0;
};
struct DictFile {
  int status = 0;        // 0, -1 when the file is not in FILE.DDF, else an open status
  std::string location;  // the record file's name, trailing blanks removed
  std::vector<DictKeySegment> key;
};
DictFile DDFINFO(BtSlotTable& bt, std::string_view name, int keyno);

// A field that a line-item total can sum: data type 1, 8 or 9, a formula, or a name with "~"
// (free form numeric).
bool totallable(std::string_view desc, std::string_view name);

// The display name of a field's data type (shown with its parameters): "STRING (length = n)",
// "INTEGER", "SINGLE PRECISION", "DOUBLE PRECISION" or "UNSUPPORTED".
std::string typeName(int type, int size);

}  // namespace orv
