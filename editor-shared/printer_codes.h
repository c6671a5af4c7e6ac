// The printer codes of every printer the product defines: the codes a printed form sends to
// start and end a run, break a page, and switch each pitch and print attribute on and off.
// The printers come from "UTPRNTR"; their codes are kept, as typed, in "UTVXPRNT".
#pragma once
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "editor-shared/file_slots.h"
#include "runtime/array1.h"

namespace orv {

constexpr int kPrinterSlot = 30, kMaxPrinters = 50, kCodes = 19, kCodeLen = 40;
// The printer record: its id (the key's two bytes), name, port and network path.
constexpr RecField kPrinterId{0, 2}, kPrinterName{2, 20}, kPrinterDevice{22, 22},
    kPrinterPath1{44, 16}, kPrinterPath2{60, 16};
// The codes record: the printer's id, then code n at codeAt(n).
constexpr RecField kCodesId{0, 2};
constexpr size_t kCodesAt = 5;
constexpr size_t codeAt(int n) {
  return kCodesAt + size_t(kCodeLen) * size_t(n - 1);
}
constexpr int kCodesRecLen = int(codeAt(kCodes + 1));  // 765

// Code n: 1 start print, 2 end print, 3 page break, then initiate and terminate of Pica,
// Elite, Compressed, Wide, Normal, Bold, Underline, Italic; each blank-padded to 40.
using PrnCodes = Arr1<std::string, kCodes>;

// The printers in id order; an empty name ends the list. id is the record's two key bytes.
struct PrnList {
  Arr1<std::string, kMaxPrinters> name;
  Arr1<std::string, kMaxPrinters> id;
};

// Every code 40 blanks.
PrnCodes blankCodes();
// The printers of "UTPRNTR", up to 50 (the rest are left out); empty when it cannot be opened.
PrnList PRNLIST(BtSlotTable& bt);
// The two parts of the printer's network path (empty when the printer is not found) and its
// codes. When "UTPRNTR" cannot be opened nothing changes.
void PRNREAD(BtSlotTable& bt, std::string_view id, std::string& path1, std::string& path2,
             PrnCodes& codes);
// The printer's codes, blank when it has none; unchanged when "UTVXPRNT" cannot be opened.
void CODEREAD(BtSlotTable& bt, std::string_view id, PrnCodes& codes);
// Writes the printer's codes record, a new one when it has none. Returns the status of the
// open or the write (0 = written).
Status CODESAVE(BtSlotTable& bt, std::string_view id, const PrnCodes& codes);

}  // namespace orv
