#include "editor-shared/file_slots.h"

#include <algorithm>

#include "editor-shared/file_path.h"
#include "recman/btrv.h"
#include "runtime/bytes.h"
#include "runtime/text.h"
#include "screen/message_box.h"

namespace orv {
namespace {

// Every call of this layer passes mode word 1.
int call(int slot, int op, std::string& key, int keyno, std::string& data) {
  int status = 0;
  BTRV(op, status, key, keyno, data, slot, 1);
  return status;
}

std::string blanks(int n) {
  return std::string(static_cast<size_t>(std::max(n, 0)), ' ');
}

int readInto(BtSlotTable& bt, int slot, int op, bool emptyOnFailure) {
  bt.BTDATA[slot] = blanks(bt.BTRECLEN[slot]);
  int status = call(slot, op, bt.BTKEY[slot], bt.BTKEYNO[slot], bt.BTDATA[slot]);
  if (status != 0 && emptyOnFailure) bt.BTDATA[slot].clear();
  return status;
}

}  // namespace

int BTOPEN(BtSlotTable& bt, int slot, int mode, std::string_view name, std::string_view owner) {
  std::string dir, own(owner);
  FPATH(name, 0, dir, own);
  // A name that carries its drive is opened as it stands.
  std::string key = (dir.empty() ? "" : dir + "\\") + std::string(name) + '\0';
  int status = call(slot, btop::Open, key, mode, own);
  if (status != 0) {
    ERRMSG("Unable to open Btrieve file:~~  " + std::string(name) + "~~  Btrieve error number" +
           str(status) + "~");
    return status;
  }
  std::string statData = blanks(400), statKey = blanks(65) + '\0';
  status = call(slot, btop::Stat, statKey, 0, statData);
  if (status == 0) {
    bt.BTRECLEN[slot] = getI16(statData, 0);
    bt.BTISOPEN[slot] = -1;
    bt.BTKEY[slot].clear();
    bt.BTDATA[slot].clear();
    bt.BTKEYNO[slot] = 0;
  }
  return status;
}

int BTCLOSE(BtSlotTable& bt, int slot) {
  bt.BTKEY[slot] = blanks(64);
  bt.BTDATA[slot] = blanks(128);
  int status = call(slot, btop::Close, bt.BTKEY[slot], bt.BTKEYNO[slot], bt.BTDATA[slot]);
  bt.BTRECLEN[slot] = 0;
  bt.BTISOPEN[slot] = 0;
  bt.BTKEY[slot].clear();
  bt.BTDATA[slot].clear();
  bt.BTKEYNO[slot] = 0;
  return status;
}

void BTCLOSEALL(BtSlotTable& bt) {
  for (int slot = 1; slot <= kBtSlots; ++slot)
    if (bt.BTISOPEN[slot] != 0) BTCLOSE(bt, slot);
}

void BTSETKEY(BtSlotTable& bt, int slot, int keyno) {
  bt.BTKEYNO[slot] = keyno;
}

int BTGETEQ(BtSlotTable& bt, int slot, std::string_view key, int lock) {
  bt.BTKEY[slot] = std::string(key);
  return readInto(bt, slot, lock * 100 + btop::GetEqual, false);
}

int BTGETGE(BtSlotTable& bt, int slot, std::string_view key, int lock) {
  bt.BTKEY[slot] = std::string(key);
  return readInto(bt, slot, lock * 100 + btop::GetGreaterOrEqual, false);
}

int BTGETFIRST(BtSlotTable& bt, int slot, int lock) {
  bt.BTKEY[slot] = blanks(64);
  return readInto(bt, slot, lock * 100 + btop::GetFirst, true);
}

int BTGETLAST(BtSlotTable& bt, int slot, int lock) {
  bt.BTKEY[slot] = blanks(64);
  return readInto(bt, slot, lock * 100 + btop::GetLast, true);
}

int BTGETNEXT(BtSlotTable& bt, int slot, int lock) {
  return readInto(bt, slot, lock * 100 + btop::GetNext, true);
}

int BTGETDIR(BtSlotTable& bt, int slot, std::string_view position, int lock) {
  bt.BTKEY[slot] = blanks(64);
  // A record shorter than the position still carries the whole position.
  std::string data(position.substr(0, 4));
  data.resize(
      std::max<size_t>(data.size(), static_cast<size_t>(std::max<int>(bt.BTRECLEN[slot], 0))), ' ');
  bt.BTDATA[slot] = data;
  return call(slot, lock * 100 + btop::GetDirect, bt.BTKEY[slot], bt.BTKEYNO[slot],
              bt.BTDATA[slot]);
}

int BTGETPOS(BtSlotTable& bt, int slot, std::string& position) {
  position = blanks(std::max<int>(bt.BTRECLEN[slot], 4));
  int status = call(slot, btop::GetPosition, bt.BTKEY[slot], bt.BTKEYNO[slot], position);
  position.resize(std::min<size_t>(position.size(), 4));
  return status;
}

int BTINSERT(BtSlotTable& bt, int slot) {
  bt.BTKEY[slot] = blanks(64);
  return call(slot, btop::Insert, bt.BTKEY[slot], bt.BTKEYNO[slot], bt.BTDATA[slot]);
}

int BTUPDATE(BtSlotTable& bt, int slot) {
  std::string scratch = blanks(64);
  return call(slot, btop::Update, scratch, bt.BTKEYNO[slot], bt.BTDATA[slot]);
}

int BTDELETE(BtSlotTable& bt, int slot) {
  bt.BTDATA[slot] = blanks(bt.BTRECLEN[slot]);
  int status = call(slot, btop::Delete, bt.BTKEY[slot], bt.BTKEYNO[slot], bt.BTDATA[slot]);
  bt.BTDATA[slot].clear();
  return status;
}

int BTUNLOCK(BtSlotTable& bt, int slot) {
  bt.BTDATA[slot] = blanks(bt.BTRECLEN[slot]);
  return call(slot, btop::Unlock, bt.BTKEY[slot], 1, bt.BTDATA[slot]);
}

}  // namespace orv
