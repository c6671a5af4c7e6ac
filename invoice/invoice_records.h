// The invoice records byte for byte ("ARJCHDR" header, "ARJCLIN" line) and the files the invoices
// keep beside them: the control record that gives invoice numbers ("ARCTRL"), the marks of
// posted issues billed ("ARBILLED") and the print history ("ARPRHIST"). The layouts in layouts/
// describe the same bytes.
#pragma once
#include <cstddef>

#include "base/bytes.h"

namespace orv::inv {

constexpr size_t kHdrLen = 261;
constexpr RecField kHdrNumber{0, 8}, kHdrDate{8, 6}, kHdrCustomer{14, 10}, kHdrJob{24, 11},
    kHdrSalesperson{35, 3}, kHdrPo{40, 15}, kHdrShipVia{55, 15}, kHdrBillName{70, 30},
    kHdrBillAddr1{100, 30}, kHdrBillAddr2{130, 30}, kHdrBillCity{160, 20}, kHdrBillState{180, 2},
    kHdrBillZip{182, 10}, kHdrAmountDue{230, 14}, kHdrFob{246, 15};
constexpr size_t kHdrTerms = 38, kHdrTaxRate = 192, kHdrSubtotal = 196, kHdrTax = 204,
                 kHdrTotal = 212, kHdrRetainage = 220, kHdrLineCount = 228, kHdrPage = 244;

constexpr size_t kLinLen = 135;
constexpr RecField kLinNumber{0, 8}, kLinJob{10, 11}, kLinCostCode{21, 8}, kLinItem{29, 18},
    kLinDesc{47, 30}, kLinUnit{85, 4}, kLinTaxable{117, 1}, kLinSalesperson{132, 3};
constexpr size_t kLinLine = 8, kLinQty = 77, kLinPrice = 89, kLinExt = 97, kLinUnitCost = 105,
                 kLinCostExt = 109, kLinHours = 118;

// The control record "IN" of "ARCTRL": the next invoice number to give.
constexpr size_t kCtlLen = 16;
constexpr RecField kCtlId{0, 2};
constexpr size_t kCtlNext = 2;
constexpr const char* kCtlInvoices = "IN";

// A posted issue billed: the journal entry's key (run and sequence), the invoice and its line.
constexpr size_t kBillLen = 38;
constexpr RecField kBillEntry{0, 28}, kBillInvoice{28, 8};
constexpr size_t kBillLine = 36;

// One printing of an invoice: when (YYYYMMDD, HHMMSS), where from, to which output, by which form.
constexpr size_t kHistLen = 124;
constexpr RecField kHistInvoice{0, 8}, kHistDate{8, 8}, kHistTime{16, 6}, kHistStation{22, 8},
    kHistOutput{30, 64}, kHistForm{94, 30};

// The files the job, the customer and the item are read from, and their fields used here.
constexpr RecField kJobName{11, 30}, kJobCustomer{41, 10};
constexpr size_t kJobRetainage = 142, kJobKeyLen = 11;
constexpr RecField kCustName{10, 30}, kCustAddr1{40, 30}, kCustAddr2{70, 30}, kCustCity{100, 20},
    kCustState{120, 2}, kCustZip{122, 10}, kCustSalesperson{173, 3};
constexpr size_t kCustTerms = 171;
constexpr RecField kItemDesc{18, 30}, kItemUnit{66, 4};
constexpr size_t kItemListPrice = 70, kItemStdCost = 78;

}  // namespace orv::inv
