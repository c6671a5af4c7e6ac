// The data dictionary (FILE.DDF, FIELD.DDF, INDEX.DDF) as a form reads it: where a data file's
// records are, the fields a window group takes from it and the segments of its keys. Read in
// slot 1 of the caller's table; failures come back as statuses, nothing is shown.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "forms/fields.h"
#include "forms/file_slots.h"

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
constexpr int kDictSlot = 1;

// A data file's entry and its fields as file fileNo of a group lists them.
struct DictFields {
  int status = 0;      // 0; -1 when the file is not in FILE.DDF; else the status of an open
  std::string name;    // the file's name in FILE.DDF, blank-padded to 20
  FieldList fields;    // in FIELD.DDF order; descriptors name the file fileNo
  std::string unopened;  // the dictionary file whose open failed
};
DictFields DDFFIELDS(BtSlotTable& bt, std::string_view name, int fileNo);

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

}  // namespace orv
