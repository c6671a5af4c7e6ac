// The record-manager slot layer of the form programs: up to 30 open files, each with its data
// and key buffers, record length and key path, reached through BTRV. The table is the first
// member of the editor's shared state block, so an overlay program sees the editor's slots;
// the printer and vxform keep one of their own.
#pragma once
#include <string>
#include <string_view>

#include "recman/btcodes.h"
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

// Each routine returns the record manager's status; lock is the lock the read takes.

// Opens name (a bare file name, placed by FPATH) in slot with open mode; sets BTRECLEN. The
// slot stays as it was on any failure. (The designer's BTOPEN also shows why.)
Status SLOTOPEN(BtSlotTable& bt, int slot, int mode, std::string_view name,
                std::string_view owner);
// Closes slot; the entry is cleared whatever the status.
Status BTCLOSE(BtSlotTable& bt, int slot);
// Closes every open slot, statuses ignored.
void BTCLOSEALL(BtSlotTable& bt);
void BTSETKEY(BtSlotTable& bt, int slot, int keyno);

Status BTGETEQ(BtSlotTable& bt, int slot, std::string_view key, Lock lock);
Status BTGETGE(BtSlotTable& bt, int slot, std::string_view key, Lock lock);
// First, last, next in key order; BTDATA is empty after a failure.
Status BTGETFIRST(BtSlotTable& bt, int slot, Lock lock);
Status BTGETLAST(BtSlotTable& bt, int slot, Lock lock);
Status BTGETNEXT(BtSlotTable& bt, int slot, Lock lock);
// The record at a 4-byte position from BTGETPOS.
Status BTGETDIR(BtSlotTable& bt, int slot, std::string_view position, Lock lock);
// position = the 4-byte position of the current record.
Status BTGETPOS(BtSlotTable& bt, int slot, std::string& position);

// Insert BTDATA as a new record; replace the current record by BTDATA (BTKEY untouched);
// delete the current record (BTDATA emptied); release a single-record lock.
Status BTINSERT(BtSlotTable& bt, int slot);
Status BTUPDATE(BtSlotTable& bt, int slot);
Status BTDELETE(BtSlotTable& bt, int slot);
Status BTUNLOCK(BtSlotTable& bt, int slot);

}  // namespace orv
