// Billing what the posting charged: the posted issues of a job (entries of the posting journal
// "IVJCJRNL") that no invoice line bills yet, and invoice lines made of them at the item's list
// price with the issue's units, description and cost code and the cost the posting charged.
#pragma once
#include <string>
#include <vector>

#include "invoice/invoice_defaults.h"
#include "invoice/invoice_store.h"
#include "postdata/postrec.h"

namespace orv::inv {

struct PostedIssue {
  std::string entry;  // the journal entry's key 0
  IvjcTxn txn;
  double charged = 0;  // the extension the posting charged
};

// The posted issues of job (its key in the job master) not billed yet, in posting order; a key
// whose lower levels are zero (25001000000) takes the issues of every key under it. Throws
// RecError when the journal or the marks cannot be read.
std::vector<PostedIssue> unbilledIssues(const std::string& job);

// A new invoice (no number yet) to the customer of job, dated today, with the customer's bill-to
// lines; "" or what stands in the way (the job or its customer not on file).
std::string newJobInvoice(const std::string& job, float taxRate, Invoice& inv);

// Appends a line for each issue to inv with its mark (the header's number is set on storing).
void billIssues(Invoice& inv, const std::vector<PostedIssue>& issues, Defaults& defaults);

// The list line of an issue: date, item, units, description, cost code.
std::string issueLine(const PostedIssue& i);

}  // namespace orv::inv
