/*
 * Opens the files of a window group and gathers the records that belong together. open looks up
 * each file, opens its slot and turns its stored join into a Join. join then follows these once
 * rec[1] is set, and close releases the slots.
 */
#include "print/records.h"

#include "base/bytes.h"
#include "forms/dictionary.h"
#include "forms/join.h"

namespace orv::print {

const DictFile& DictFiles::info(BtSlotTable& bt, const std::string& name) {
  auto it = known_.find(name);
  // A failed lookup is kept too, so a missing file is not looked up again.
  if (it == known_.end()) it = known_.emplace(name, DDFINFO(bt, name, 0)).first;
  return it->second;
}

bool GroupFiles::open(BtSlotTable& bt, DictFiles& dict, const FormPage& page, int g,
                      int firstSlot, std::string& error) {
  firstSlot_ = firstSlot;
  const Group& group = page.groups[g];
  // f counts from 1 while the vector counts from 0: with firstSlot 10, file 3 is files[g][2] in
  // slot 12.
  for (int f = 1; f <= static_cast<int>(page.files[g].size()); ++f) {
    const std::string& name = page.files[g][static_cast<size_t>(f - 1)];
    const DictFile& info = dict.info(bt, name);
    if (info.status != 0 || info.location.empty()) {
      error = "the file " + name + " is not in the dictionary";
      return false;
    }
    const int slot = firstSlot + f - 1;
    if (Status st = SLOTOPEN(bt, slot, -2, info.location, ""); st != Status::Ok) {
      error = "the file " + info.location + " cannot be opened (status " +
              std::to_string(statusNumber(st)) + ")";
      return false;
    }
    // Recorded before the join is checked, so that close also releases this slot when open fails
    // below.
    slots_.push_back(slot);
    if (f == 1) mainLocation_ = info.location;
    const std::string& mark = page.stored.joins(g, f);
    if (f == 1 || mark.empty()) continue;
    const JoinDef def = parseJoin(mark);
    Join j{f, slot, def.key, mark[0] == 'J' ? group.find(def.field) : 0};
    if (j.keyField == 0) {
      error = "the join of " + name + " names the key field \"" + rtrim(def.field) +
              "\", which the form no longer has";
      return false;
    }
    joins_.push_back(j);
  }
  return true;
}

void GroupFiles::close(BtSlotTable& bt) {
  for (int slot : slots_) (void)BTCLOSE(bt, slot);
  slots_.clear();
  joins_.clear();
}

void GroupFiles::join(BtSlotTable& bt, const Group& group, GroupRecords& rec,
                      const SystemValue& sys) const {
  const Context c{rec, sys};
  // Runs in file order, so a key may come from a file joined earlier. Any status but Ok clears the
  // record, or the previous match would print again.
  for (const Join& j : joins_) {
    BTSETKEY(bt, j.slot, j.keyNo);
    if (BTGETEQ(bt, j.slot, group.bytes(j.keyField, c), Lock::None) == Status::Ok)
      rec[j.file] = bt.BTDATA[j.slot];
    else
      rec[j.file].clear();
  }
}

}  // namespace orv::print
