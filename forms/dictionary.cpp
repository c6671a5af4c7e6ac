/*
 * Looks a data file up by name in FILE.DDF and uses the id found there to collect either its
 * fields or the segments of one key. The dictionary files take turns in one slot, so each is
 * closed before the next is opened, and what is needed from a record is copied out before that. A
 * failed open or an unknown name ends the work early with a nonzero status.
 */
#include "forms/dictionary.h"

#include <algorithm>
#include <utility>

#include "base/pad.h"
#include "recman/btrv.h"

namespace orv {
namespace {

constexpr int kNameLen = int(kDdfFileName.size);

}  // namespace

DictFields DDFFIELDS(BtSlotTable& bt, std::string_view name, int fileNo) {
  // Nothing here waits: the dictionary is read in batches, as it stood at one moment.
  HeldReads held;
  DictFields out;
  auto opened = [&](std::string_view file) {
    out.status = statusNumber(SLOTOPEN(bt, kDictSlot, 0, file, ""));
    if (out.status != 0) out.unopened = file;
    return out.status == 0;
  };
  if (!opened("FILE.DDF")) return out;
  BTSETKEY(bt, kDictSlot, 1);
  // The name is padded to the full 20 characters of its field for the lookup. Any result but Ok
  // comes back as -1, whatever the reason.
  if (BTGETEQ(bt, kDictSlot, PADR(name, kNameLen), Lock::None) != Status::Ok) {
    (void)BTCLOSE(bt, kDictSlot);
    out.status = -1;
    return out;
  }
  out.name = getText(bt.BTDATA[kDictSlot], kDdfFileName);
  const int16_t fileId = getI16(bt.BTDATA[kDictSlot], kDdfFileId);
  (void)BTCLOSE(bt, kDictSlot);
  if (!opened("FIELD.DDF")) return out;
  BTSETKEY(bt, kDictSlot, 1);
  for (Status st = BTGETEQ(bt, kDictSlot, mki(fileId), Lock::None); st == Status::Ok;
       st = BTGETNEXT(bt, kDictSlot, Lock::None)) {
    const std::string& rec = bt.BTDATA[kDictSlot];
    // This key groups the records by file, so the first one of another file ends the list.
    if (getI16(rec, kDdfFieldFile) != fileId) break;
    // The descriptor keeps the field's id and file, then its type, offset, size and decimals.
    out.fields.push_back({rtrim(getText(rec, kDdfFieldName)),
                          mki(fileNo) + getText(rec, kDdfFieldId, 4) +
                              getText(rec, kDdfFieldType, 6) + "X "});
  }
  (void)BTCLOSE(bt, kDictSlot);
  return out;
}

DictFile DDFINFO(BtSlotTable& bt, std::string_view name, int keyno) {
  HeldReads held;
  DictFile info;
  if ((info.status = statusNumber(SLOTOPEN(bt, kDictSlot, 0, "FILE.DDF", ""))) != 0) return info;
  BTSETKEY(bt, kDictSlot, 1);
  if (BTGETEQ(bt, kDictSlot, PADR(name, kNameLen), Lock::None) != Status::Ok) {
    (void)BTCLOSE(bt, kDictSlot);
    info.status = -1;
    return info;
  }
  const int16_t fileId = getI16(bt.BTDATA[kDictSlot], kDdfFileId);
  info.location = rtrim(getText(bt.BTDATA[kDictSlot], kDdfFileLocation));
  (void)BTCLOSE(bt, kDictSlot);
  std::vector<std::pair<int, int>> segs;  // segment number, field id
  if ((info.status = statusNumber(SLOTOPEN(bt, kDictSlot, 0, "INDEX.DDF", ""))) != 0) return info;
  for (Status st = BTGETEQ(bt, kDictSlot, mki(fileId), Lock::None);
       st == Status::Ok && getI16(bt.BTDATA[kDictSlot], kDdfIndexFile) == fileId;
       st = BTGETNEXT(bt, kDictSlot, Lock::None))
    if (getI16(bt.BTDATA[kDictSlot], kDdfIndexKey) == keyno)
      segs.emplace_back(getI16(bt.BTDATA[kDictSlot], kDdfIndexSegment),
                        getI16(bt.BTDATA[kDictSlot], kDdfIndexField));
  (void)BTCLOSE(bt, kDictSlot);
  // Pairs compare by segment number first: (1, 40) and (0, 12) come out as field 12, then field
  // 40.
  std::sort(segs.begin(), segs.end());
  if ((info.status = statusNumber(SLOTOPEN(bt, kDictSlot, 0, "FIELD.DDF", ""))) != 0) return info;
  for (const auto& [seg, field] : segs) {
    // A field id that is not found ends the key at the segments before it, with the status still
    // 0.
    if (BTGETEQ(bt, kDictSlot, mki(field), Lock::None) != Status::Ok) break;
    const std::string& rec = bt.BTDATA[kDictSlot];
    // The cast keeps a type byte above 127 from turning negative where char is signed.
    info.key.push_back({getI16(rec, kDdfFieldOffset), getI16(rec, kDdfFieldSize),
                        static_cast<unsigned char>(rec[kDdfFieldType])});
  }
  (void)BTCLOSE(bt, kDictSlot);
  return info;
}

}  // namespace orv
