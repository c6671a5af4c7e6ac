#include "editor-shared/dictionary.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/bytes.h"
#include "base/pad.h"
#include "editor-shared/file_slots.h"
#include "runtime/screen.h"
#include "screen/message_box.h"

namespace orv {
namespace {

constexpr int kSlot = 1, kNameLen = int(kDdfFileName.size);

}  // namespace

bool totallable(std::string_view desc, std::string_view name) {
  int type = desc.size() > 6 ? static_cast<unsigned char>(desc[6]) : -1;
  return type == 1 || type == 8 || type == 9 || (desc.size() > 12 && desc[12] == 'F') ||
         name.find('~') != std::string_view::npos;
}

int DDFLOAD(VxState& S, std::string_view name, int g) {
  Status st = BTOPEN(S.BT, kSlot, 0, "FILE.DDF", "");
  if (st != Status::Ok) return statusNumber(st);
  BTSETKEY(S.BT, kSlot, 1);
  st = BTGETEQ(S.BT, kSlot, PADR(name, kNameLen), Lock::None);
  if (st != Status::Ok) {
    ERRMSG("Unable to find file:~~  " + std::string(name) + "~~  Please join the file again.~");
    (void)BTCLOSE(S.BT, kSlot);
    return -1;
  }
  // The tables hold 5 files a group; a join checks that before it comes here.
  if (S.WGNFILE[g] >= kMaxFiles) {
    (void)BTCLOSE(S.BT, kSlot);
    return -1;
  }
  const std::string file = S.BT.BTDATA[kSlot];
  const int fileNo = ++S.WGNFILE[g];
  S.WGFILE(g, fileNo) = getText(file, kDdfFileName);
  const int16_t fileId = getI16(file, kDdfFileId);
  (void)BTCLOSE(S.BT, kSlot);

  st = BTOPEN(S.BT, kSlot, 0, "FIELD.DDF", "");
  if (st != Status::Ok) return statusNumber(st);
  BTSETKEY(S.BT, kSlot, 1);
  for (st = BTGETEQ(S.BT, kSlot, mki(fileId), Lock::None); st == Status::Ok;
       st = BTGETNEXT(S.BT, kSlot, Lock::None)) {
    const std::string& rec = S.BT.BTDATA[kSlot];
    if (getI16(rec, kDdfFieldFile) != fileId) break;
    if (S.WGNFLD[g] >= kMaxFields) {
      ERRMSG("Maximum of 250 fields for this window~exceeded. Some field names not loaded.~");
      break;
    }
    int n = ++S.WGNFLD[g];
    S.WGFLD(g, n) = rtrim(getText(rec, kDdfFieldName));
    // The descriptor keeps the field's id and file, then its type, offset, size and decimals.
    S.WGDESC(g, n) =
        mki(fileNo) + getText(rec, kDdfFieldId, 4) + getText(rec, kDdfFieldType, 6) + "X ";
  }
  (void)BTCLOSE(S.BT, kSlot);
  for (int n = 1; n <= S.WGNFLD[2]; ++n) {
    if (totallable(S.WGDESC(2, n), S.WGFLD(2, n))) {
      S.CANTOTAL = -1;
      break;
    }
  }
  return 0;
}

int DDFLIST(VxState& S) {
  Status st = BTOPEN(S.BT, kSlot, 0, "FILE.DDF", "");
  if (st != Status::Ok) return statusNumber(st);
  BTSETKEY(S.BT, kSlot, 1);
  st = BTGETFIRST(S.BT, kSlot, Lock::None);
  if (st != Status::Ok) {
    ERRMSG("There are no files listed in FILE.DDF~");
    (void)BTCLOSE(S.BT, kSlot);
    return -1;
  }
  for (int n = 1; st == Status::Ok && n <= kPickLen; ++n) {
    std::string name = getText(S.BT.BTDATA[kSlot], kDdfFileName);
    if (name.starts_with("X$")) break;
    S.PICKLIST[n] = name;
    st = BTGETNEXT(S.BT, kSlot, Lock::None);
  }
  (void)BTCLOSE(S.BT, kSlot);
  return 0;
}

DictFile DDFINFO(BtSlotTable& bt, std::string_view name, int keyno) {
  DictFile info;
  if ((info.status = statusNumber(BTOPEN(bt, kSlot, 0, "FILE.DDF", ""))) != 0) return info;
  BTSETKEY(bt, kSlot, 1);
  if (BTGETEQ(bt, kSlot, PADR(name, kNameLen), Lock::None) != Status::Ok) {
    (void)BTCLOSE(bt, kSlot);
    info.status = -1;
    return info;
  }
  const int16_t fileId = getI16(bt.BTDATA[kSlot], kDdfFileId);
  info.location = rtrim(getText(bt.BTDATA[kSlot], kDdfFileLocation));
  (void)BTCLOSE(bt, kSlot);
  std::vector<std::pair<int, int>> segs;  // segment number, field id
  if ((info.status = statusNumber(BTOPEN(bt, kSlot, 0, "INDEX.DDF", ""))) != 0) return info;
  for (Status st = BTGETEQ(bt, kSlot, mki(fileId), Lock::None);
       st == Status::Ok && getI16(bt.BTDATA[kSlot], kDdfIndexFile) == fileId;
       st = BTGETNEXT(bt, kSlot, Lock::None))
    if (getI16(bt.BTDATA[kSlot], kDdfIndexKey) == keyno)
      segs.emplace_back(getI16(bt.BTDATA[kSlot], kDdfIndexSegment),
                        getI16(bt.BTDATA[kSlot], kDdfIndexField));
  (void)BTCLOSE(bt, kSlot);
  std::sort(segs.begin(), segs.end());
  if ((info.status = statusNumber(BTOPEN(bt, kSlot, 0, "FIELD.DDF", ""))) != 0) return info;
  for (const auto& [seg, field] : segs) {
    if (BTGETEQ(bt, kSlot, mki(field), Lock::None) != Status::Ok) break;
    const std::string& rec = bt.BTDATA[kSlot];
    info.key.push_back({getI16(rec, kDdfFieldOffset), getI16(rec, kDdfFieldSize),
                        static_cast<unsigned char>(rec[kDdfFieldType])});
  }
  (void)BTCLOSE(bt, kSlot);
  return info;
}

std::string typeName(int type, int size) {
  if (type == 0) return "STRING (length = " + std::to_string(size) + ")";
  if (type == 1) return "INTEGER";
  if (type == 9 && size == 4) return "SINGLE PRECISION";
  if (type == 9 && size == 8) return "DOUBLE PRECISION";
  return "UNSUPPORTED";
}

}  // namespace orv
