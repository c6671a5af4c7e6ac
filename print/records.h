// The data files of one window group as the printer reads them: the group's main file (its
// first file) and the files joined to it. A joined file is read by Get Equal on the join's key
// number with the value of the join's key field from the records already read; a join that
// finds nothing leaves its record empty, so its fields print blank.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "forms/dictionary.h"
#include "forms/file_slots.h"
#include "print/form.h"
#include "print/group.h"

namespace orv::print {

// The dictionary's description of each file a print names (its key 0), read once a run.
class DictFiles {
 public:
  const DictFile& info(BtSlotTable& bt, const std::string& name);

 private:
  std::map<std::string, DictFile> known_;
};

class GroupFiles {
 public:
  // Opens the group's files from slot firstSlot on (one slot per file). False with the reason
  // in error when a file is not in the dictionary, its join is damaged or it cannot be opened.
  bool open(BtSlotTable& bt, DictFiles& dict, const FormPage& page, int g, int firstSlot,
            std::string& error);
  void close(BtSlotTable& bt);

  // The slot of the main file.
  int mainSlot() const { return firstSlot_; }
  // The location of the main file in the dictionary.
  const std::string& mainLocation() const { return mainLocation_; }
  // rec[1] is given; reads rec[2..] by their joins.
  void join(BtSlotTable& bt, const Group& group, GroupRecords& rec, const SystemValue& sys) const;

 private:
  struct Join {
    int file = 0, slot = 0, keyNo = 0, keyField = 0;
  };
  std::vector<Join> joins_;
  std::vector<int> slots_;
  int firstSlot_ = 0;
  std::string mainLocation_;
};

}  // namespace orv::print
