/*
 * Builds empty header and line records and fills them from the customer, item and header they
 * refer to. A header should go through fromCustomer before its lines go through fromHeader,
 * because the lines inherit its salesperson. The lookups return false and leave the record
 * untouched when the key is not found.
 */
#include "invoice/invoice_defaults.h"

#include "base/bytes.h"
#include "invoice/invoice_records.h"

namespace orv::inv {
namespace {

void fill(std::string& to, RecField at, const std::string& from, RecField of, bool replace) {
  // With replace, a blank source field also clears what the target held.
  if (replace || rtrim(getText(to, at)).empty()) putText(to, at, getText(from, of));
}

}  // namespace

std::string blankHeader() {
  std::string h(kHdrLen, ' ');
  // Numbers are binary, so the fill of spaces must be overwritten: two spaces read as a 16-bit
  // number are 8224, not 0.
  putI16(h, kHdrTerms, 0);
  putF32(h, kHdrTaxRate, 0);
  for (size_t at : {kHdrSubtotal, kHdrTax, kHdrTotal, kHdrRetainage}) putF64(h, at, 0);
  putI16(h, kHdrLineCount, 0);
  putI16(h, kHdrPage, 0);
  return h;
}

std::string blankLine() {
  std::string l(kLinLen, ' ');
  putI16(l, kLinLine, 0);
  for (size_t at : {kLinQty, kLinPrice, kLinExt, kLinCostExt}) putF64(l, at, 0);
  putF32(l, kLinUnitCost, 0);
  putI16(l, kLinHours, 0);
  return l;
}

Defaults::Defaults() : cust_("ARCUST"), item_("IVITEM"), job_("JCJOB") {}

std::optional<Problem> Defaults::otherCustomersJob(const std::string& h) {
  const std::string customer = rtrim(getText(h, kHdrCustomer));
  std::string j;
  if (customer.empty() || rtrim(getText(h, kHdrJob)).empty() ||
      job_.find(0, getText(h, kHdrJob), j) != Status::Ok)
    return std::nullopt;
  // Both sides are trimmed, so padding does not count as a different customer.
  if (rtrim(getText(j, kJobCustomer)) != customer)
    return Problem{"job_number", "is a job of customer " + rtrim(getText(j, kJobCustomer))};
  return std::nullopt;
}

bool Defaults::fromCustomer(std::string& h, bool replace) {
  std::string c;
  if (cust_.find(0, getText(h, kHdrCustomer), c) != Status::Ok) return false;
  fill(h, kHdrBillName, c, kCustName, replace);
  fill(h, kHdrBillAddr1, c, kCustAddr1, replace);
  fill(h, kHdrBillAddr2, c, kCustAddr2, replace);
  fill(h, kHdrBillCity, c, kCustCity, replace);
  fill(h, kHdrBillState, c, kCustState, replace);
  fill(h, kHdrBillZip, c, kCustZip, replace);
  fill(h, kHdrSalesperson, c, kCustSalesperson, replace);
  // Terms of 0 count as blank, so without replace a header holding 0 still takes the customer's
  // terms.
  if (replace || getI16(h, kHdrTerms) == 0) putI16(h, kHdrTerms, getI16(c, kCustTerms));
  return true;
}

bool Defaults::fromItem(std::string& l, bool price, bool cost) {
  std::string it;
  if (item_.find(0, getText(l, kLinItem), it) != Status::Ok) return false;
  fill(l, kLinDesc, it, kItemDesc, false);
  fill(l, kLinUnit, it, kItemUnit, false);
  // Unlike the texts above, price and cost overwrite what the line holds; a caller protects its
  // own figure by passing false, as billIssues does for the cost.
  if (price) putF64(l, kLinPrice, getF64(it, kItemListPrice));
  if (cost) putF32(l, kLinUnitCost, static_cast<float>(getF64(it, kItemStdCost)));
  return true;
}

void Defaults::fromHeader(std::string& l, const std::string& h) {
  // Only blank fields are filled, so a line may keep a job, taxable flag or salesperson that
  // differs from the header's.
  if (rtrim(getText(l, kLinJob)).empty()) putText(l, kLinJob, getText(h, kHdrJob));
  if (rtrim(getText(l, kLinTaxable)).empty()) putText(l, kLinTaxable, "Y");
  if (rtrim(getText(l, kLinSalesperson)).empty())
    putText(l, kLinSalesperson, getText(h, kHdrSalesperson));
}

}  // namespace orv::inv
