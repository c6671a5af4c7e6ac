// The record-manager slot layer of the editor programs: up to 30 open files, each with its data
// and key buffers, record length and key path, reached through BTRV. The table is the first
// member of the editor's shared state block, so an overlay program sees the editor's slots.
#pragma once
#include <string>
#include <string_view>

#include "runtime/array1.h"

namespace orv {

constexpr int kBtSlots = 30;

struct BtSlotTable {
  Arr1<std::string, kBtSlots> BTDATA;  // record image after a read; the record to write
  Arr1<std::string, kBtSlots> BTKEY;   // key buffer; Get Next continues from it
  Arr1<int, kBtSlots> BTRECLEN;        // record length from Stat; 0 when closed
  Arr1<int, kBtSlots> BTISOPEN;        // -1 while open
  Arr1<int, kBtSlots> BTKEYNO;         // key path of the positioning reads
};

// Each routine returns the record manager's status (0 = success). lock is the lock bias
// 0..4 (x 100 is added to the operation).

// Opens name (a bare file name, placed by FPATH) in slot with open mode; sets BTRECLEN. A
// failing Open shows the open-failure message; the slot stays as it was on any failure.
int BTOPEN(BtSlotTable& bt, int slot, int mode, std::string_view name, std::string_view owner);
// Closes slot; the entry is cleared whatever the status.
int BTCLOSE(BtSlotTable& bt, int slot);
// Closes every open slot, statuses ignored.
void BTCLOSEALL(BtSlotTable& bt);
void BTSETKEY(BtSlotTable& bt, int slot, int keyno);

int BTGETEQ(BtSlotTable& bt, int slot, std::string_view key, int lock);
int BTGETGE(BtSlotTable& bt, int slot, std::string_view key, int lock);
// First, last, next in key order; BTDATA is empty after a failure.
int BTGETFIRST(BtSlotTable& bt, int slot, int lock);
int BTGETLAST(BtSlotTable& bt, int slot, int lock);
int BTGETNEXT(BtSlotTable& bt, int slot, int lock);
// The record at a 4-byte position from BTGETPOS.
int BTGETDIR(BtSlotTable& bt, int slot, std::string_view position, int lock);
// position = the 4-byte position of the current record.
int BTGETPOS(BtSlotTable& bt, int slot, std::string& position);

// Insert BTDATA as a new record; replace the current record by BTDATA (BTKEY untouched);
// delete the current record (BTDATA emptied); release a single-record lock.
int BTINSERT(BtSlotTable& bt, int slot);
int BTUPDATE(BtSlotTable& bt, int slot);
int BTDELETE(BtSlotTable& bt, int slot);
int BTUNLOCK(BtSlotTable& bt, int slot);

}  // namespace orv
