// Invoices whose stored amounts disagree with what their lines compute: a line's extension or
// cost extension, a header's subtotal, tax, total, retainage, amount due or line count. The
// retainage of an invoice whose job is not on file is taken as stored.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "invoice/invoice_store.h"
#include "records/checker.h"

namespace orv::inv {

// What differs in the stored invoice header (with its lines from files), one problem a field:
// "stored 628.43, the lines make 628.44".
std::vector<Problem> totalsProblems(InvoiceFiles& files, const std::string& header);
// Every invoice on file, one line a problem ("ARJCHDR 1002: sales_tax: stored ..."), and lines
// whose invoice is not on file, and marks of billed issues whose line is not. Returns the
// number of problems.
size_t checkAllTotals(InvoiceFiles& files, std::ostream& out);

}  // namespace orv::inv
