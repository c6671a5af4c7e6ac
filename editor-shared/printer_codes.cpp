#include "editor-shared/printer_codes.h"

#include "runtime/bytes.h"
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
  if (BTOPEN(bt, kPrinterSlot, 0, kPrinterFile, "") != 0) return list;
  int n = 0;
  for (int status = BTGETFIRST(bt, kPrinterSlot, 0); status == 0 && n < kMaxPrinters;
       status = BTGETNEXT(bt, kPrinterSlot, 0)) {
    ++n;
    list.name[n] = rtrim(getText(bt.BTDATA[kPrinterSlot], kPrinterName));
    list.id[n] = getText(bt.BTDATA[kPrinterSlot], kPrinterId);
  }
  BTCLOSE(bt, kPrinterSlot);
  return list;
}

void PRNREAD(BtSlotTable& bt, std::string_view id, std::string& path1, std::string& path2,
             PrnCodes& codes) {
  if (BTOPEN(bt, kPrinterSlot, 0, kPrinterFile, "") != 0) return;
  path1.clear(), path2.clear();
  if (BTGETEQ(bt, kPrinterSlot, id, 0) == 0) {
    path1 = rtrim(getText(bt.BTDATA[kPrinterSlot], kPrinterPath1));
    path2 = rtrim(getText(bt.BTDATA[kPrinterSlot], kPrinterPath2));
  }
  BTCLOSE(bt, kPrinterSlot);
  CODEREAD(bt, id, codes);
}

void CODEREAD(BtSlotTable& bt, std::string_view id, PrnCodes& codes) {
  if (BTOPEN(bt, kPrinterSlot, 0, kCodesFile, "") != 0) return;
  const bool found = BTGETEQ(bt, kPrinterSlot, id, 0) == 0;
  codes = blankCodes();
  if (found)
    for (int n = 1; n <= kCodes; ++n)
      codes[n] = getText(bt.BTDATA[kPrinterSlot], codeAt(n), kCodeLen);
  BTCLOSE(bt, kPrinterSlot);
}

int CODESAVE(BtSlotTable& bt, std::string_view id, const PrnCodes& codes) {
  if (int status = BTOPEN(bt, kPrinterSlot, 0, kCodesFile, ""); status != 0) return status;
  const bool found = BTGETEQ(bt, kPrinterSlot, id, 0) == 0;
  std::string rec(kCodesRecLen, ' ');
  putText(rec, kCodesId, id);
  for (int n = 1; n <= kCodes; ++n) putText(rec, codeAt(n), kCodeLen, codes[n]);
  bt.BTDATA[kPrinterSlot] = rec;
  const int status = found ? BTUPDATE(bt, kPrinterSlot) : BTINSERT(bt, kPrinterSlot);
  BTCLOSE(bt, kPrinterSlot);
  // Codes the user asked to keep and that were not written must not pass unnoticed.
  if (status != 0)
    ERRMSG("Unable to save the printer codes.~~  Btrieve error number " + std::to_string(status) +
           "~");
  return status;
}

}  // namespace orv
