/*
 * Keeps a table of open files by slot number and turns each file operation into one BTRV call on
 * that slot's buffers. SLOTOPEN fills a slot's entry, the reads leave their record in BTDATA and
 * their key in BTKEY, and the writes send whatever BTDATA holds. The buffers are shared by
 * successive calls, so a caller must take out what it needs before the next operation on the slot.
 */
#include "forms/file_slots.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/text.h"
#include "forms/file_path.h"
#include "recman/btrv.h"

namespace orv {
namespace {

// Every call of this layer passes mode word 1.
Status call(int slot, OpCode op, std::string& key, int keyno, std::string& data) {
  Status status = Status::Ok;
  BTRV(op, status, key, keyno, data, slot, 1);
  return status;
}

std::string blanks(int n) {
  return std::string(static_cast<size_t>(std::max(n, 0)), ' ');
}

Status readInto(BtSlotTable& bt, int slot, OpCode op, bool emptyOnFailure) {
  // The buffer is sized from BTRECLEN, so the slot must have been opened by SLOTOPEN first.
  bt.BTDATA[slot] = blanks(bt.BTRECLEN[slot]);
  Status status = call(slot, op, bt.BTKEY[slot], bt.BTKEYNO[slot], bt.BTDATA[slot]);
  // The reads by key value pass false here, so after a failure BTDATA is not emptied and only the
  // status tells that no record was found.
  if (status != Status::Ok && emptyOnFailure) bt.BTDATA[slot].clear();
  return status;
}

}  // namespace

Status SLOTOPEN(BtSlotTable& bt, int slot, int mode, std::string_view name,
                std::string_view owner) {
  std::string dir, own(owner);
  FPATH(name, 0, dir, own);
  // A name that carries its drive is opened as it stands.
  std::string key = (dir.empty() ? "" : dir + "\\") + std::string(name) + '\0';
  // Open takes the mode in the key number's place and the owner string in the data buffer's.
  Status status = call(slot, Op::Open, key, mode, own);
  if (status != Status::Ok) return status;
  std::string statData = blanks(400), statKey = blanks(65) + '\0';
  status = call(slot, Op::Stat, statKey, 0, statData);
  if (status == Status::Ok) {
    // The first 16-bit word of the Stat reply is the record length.
    bt.BTRECLEN[slot] = getI16(statData, 0);
    bt.BTISOPEN[slot] = -1;
    bt.BTKEY[slot].clear();
    bt.BTDATA[slot].clear();
    bt.BTKEYNO[slot] = 0;
  }
  return status;
}

Status BTCLOSE(BtSlotTable& bt, int slot) {
  bt.BTKEY[slot] = blanks(64);
  bt.BTDATA[slot] = blanks(128);
  Status status = call(slot, Op::Close, bt.BTKEY[slot], bt.BTKEYNO[slot], bt.BTDATA[slot]);
  bt.BTRECLEN[slot] = 0;
  bt.BTISOPEN[slot] = 0;
  bt.BTKEY[slot].clear();
  bt.BTDATA[slot].clear();
  bt.BTKEYNO[slot] = 0;
  return status;
}

void BTCLOSEALL(BtSlotTable& bt) {
  for (int slot = 1; slot <= kBtSlots; ++slot)
    if (bt.BTISOPEN[slot] != 0) (void)BTCLOSE(bt, slot);
}

void BTSETKEY(BtSlotTable& bt, int slot, int keyno) {
  // Nothing is read here; the number goes out with the slot's next call.
  bt.BTKEYNO[slot] = keyno;
}

Status BTGETEQ(BtSlotTable& bt, int slot, std::string_view key, Lock lock) {
  bt.BTKEY[slot] = std::string(key);
  return readInto(bt, slot, withLock(Op::GetEqual, lock), false);
}

Status BTGETGE(BtSlotTable& bt, int slot, std::string_view key, Lock lock) {
  bt.BTKEY[slot] = std::string(key);
  return readInto(bt, slot, withLock(Op::GetGreaterOrEqual, lock), false);
}

Status BTGETFIRST(BtSlotTable& bt, int slot, Lock lock) {
  bt.BTKEY[slot] = blanks(64);
  return readInto(bt, slot, withLock(Op::GetFirst, lock), true);
}

Status BTGETLAST(BtSlotTable& bt, int slot, Lock lock) {
  bt.BTKEY[slot] = blanks(64);
  return readInto(bt, slot, withLock(Op::GetLast, lock), true);
}

Status BTGETNEXT(BtSlotTable& bt, int slot, Lock lock) {
  // BTKEY is left alone, unlike in the other reads, because the key of the previous read is where
  // this one continues.
  return readInto(bt, slot, withLock(Op::GetNext, lock), true);
}

Status BTGETDIR(BtSlotTable& bt, int slot, std::string_view position, Lock lock) {
  bt.BTKEY[slot] = blanks(64);
  // A record shorter than the position still carries the whole position.
  std::string data(position.substr(0, 4));
  // The buffer carries the position in and the record out: for a record length of 100, the 4
  // position bytes are followed by 96 blanks.
  data.resize(
      std::max<size_t>(data.size(), static_cast<size_t>(std::max<int>(bt.BTRECLEN[slot], 0))), ' ');
  bt.BTDATA[slot] = data;
  return call(slot, withLock(Op::GetDirect, lock), bt.BTKEY[slot], bt.BTKEYNO[slot],
              bt.BTDATA[slot]);
}

Status BTGETPOS(BtSlotTable& bt, int slot, std::string& position) {
  position = blanks(std::max<int>(bt.BTRECLEN[slot], 4));
  Status status = call(slot, Op::GetPosition, bt.BTKEY[slot], bt.BTKEYNO[slot], position);
  // Only the first 4 bytes are the position; the buffer was made as long as a record for the call.
  position.resize(std::min<size_t>(position.size(), 4));
  return status;
}

Status BTINSERT(BtSlotTable& bt, int slot) {
  bt.BTKEY[slot] = blanks(64);
  return call(slot, Op::Insert, bt.BTKEY[slot], bt.BTKEYNO[slot], bt.BTDATA[slot]);
}

Status BTUPDATE(BtSlotTable& bt, int slot) {
  // The key goes through a scratch buffer so that a later BTGETNEXT still finds its place in
  // BTKEY.
  std::string scratch = blanks(64);
  return call(slot, Op::Update, scratch, bt.BTKEYNO[slot], bt.BTDATA[slot]);
}

Status BTDELETE(BtSlotTable& bt, int slot) {
  bt.BTDATA[slot] = blanks(bt.BTRECLEN[slot]);
  Status status = call(slot, Op::Delete, bt.BTKEY[slot], bt.BTKEYNO[slot], bt.BTDATA[slot]);
  bt.BTDATA[slot].clear();
  return status;
}

Status BTUNLOCK(BtSlotTable& bt, int slot) {
  // This blanks BTDATA, so a record that is still needed must be copied before its lock is
  // released.
  bt.BTDATA[slot] = blanks(bt.BTRECLEN[slot]);
  return call(slot, Op::Unlock, bt.BTKEY[slot], 1, bt.BTDATA[slot]);
}

}  // namespace orv
