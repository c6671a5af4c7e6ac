/*
 * Reads and writes the printer records and their code records through one Btrieve slot,
 * kPrinterSlot, which both files share. Each function that opens the slot closes it again before
 * another open, so only one of the two files is in use at a time. The printer id found in the
 * first file is the key into the second.
 */
#include "editor-shared/printer_codes.h"

#include "base/bytes.h"
#include "runtime/screen.h"
#include "screen/message_box.h"

namespace orv {
namespace {

constexpr std::string_view kPrinterFile = "UTPRNTR", kCodesFile = "UTVXPRNT";

}  // namespace

PrnCodes blankCodes() {
  PrnCodes codes;
  codes.fill(std::string(kCodeLen, ' '));
  return codes;
}

PrnList PRNLIST(BtSlotTable& bt) {
  PrnList list;
  if (BTOPEN(bt, kPrinterSlot, 0, kPrinterFile, "") != Status::Ok) return list;
  int n = 0;
  for (Status status = BTGETFIRST(bt, kPrinterSlot, Lock::None);
       status == Status::Ok && n < kMaxPrinters; status = BTGETNEXT(bt, kPrinterSlot, Lock::None)) {
    ++n;
    list.name[n] = rtrim(getText(bt.BTDATA[kPrinterSlot], kPrinterName));
    list.id[n] = getText(bt.BTDATA[kPrinterSlot], kPrinterId);
  }
  (void)BTCLOSE(bt, kPrinterSlot);
  return list;
}

void PRNREAD(BtSlotTable& bt, std::string_view id, std::string& path1, std::string& path2,
             PrnCodes& codes) {
  if (BTOPEN(bt, kPrinterSlot, 0, kPrinterFile, "") != Status::Ok) return;
  path1.clear(), path2.clear();
  if (BTGETEQ(bt, kPrinterSlot, id, Lock::None) == Status::Ok) {
    path1 = rtrim(getText(bt.BTDATA[kPrinterSlot], kPrinterPath1));
    path2 = rtrim(getText(bt.BTDATA[kPrinterSlot], kPrinterPath2));
  }
  (void)BTCLOSE(bt, kPrinterSlot);
  // Must come after the close above, because CODEREAD opens the codes file in the same slot.
  CODEREAD(bt, id, codes);
}

void CODEREAD(BtSlotTable& bt, std::string_view id, PrnCodes& codes) {
  if (BTOPEN(bt, kPrinterSlot, 0, kCodesFile, "") != Status::Ok) return;
  const bool found = BTGETEQ(bt, kPrinterSlot, id, Lock::None) == Status::Ok;
  // Blanked only once the file is open: a printer without a record then gets blanks, not the codes
  // the caller held for another printer.
  codes = blankCodes();
  if (found)
    for (int n = 1; n <= kCodes; ++n)
      codes[n] = getText(bt.BTDATA[kPrinterSlot], codeAt(n), kCodeLen);
  (void)BTCLOSE(bt, kPrinterSlot);
}

Status CODESAVE(BtSlotTable& bt, std::string_view id, const PrnCodes& codes) {
  if (Status status = BTOPEN(bt, kPrinterSlot, 0, kCodesFile, ""); status != Status::Ok)
    return status;
  // The lookup chooses between update and insert, and it also makes the found record the current
  // one, which a Btrieve update rewrites.
  const bool found = BTGETEQ(bt, kPrinterSlot, id, Lock::None) == Status::Ok;
  // Starting from blanks also fills bytes 2-4, between the id and the first code at offset 5; code
  // 3, for example, starts at 5 + 2 * 40 = 85.
  std::string rec(kCodesRecLen, ' ');
  putText(rec, kCodesId, id);
  for (int n = 1; n <= kCodes; ++n) putText(rec, codeAt(n), kCodeLen, codes[n]);
  bt.BTDATA[kPrinterSlot] = rec;
  const Status status = found ? BTUPDATE(bt, kPrinterSlot) : BTINSERT(bt, kPrinterSlot);
  (void)BTCLOSE(bt, kPrinterSlot);
  // Codes the user asked to keep and that were not written must not pass unnoticed.
  if (status != Status::Ok)
    ERRMSG("Unable to save the printer codes.~~  Btrieve error number " +
           std::to_string(statusNumber(status)) + "~");
  return status;
}

}  // namespace orv
