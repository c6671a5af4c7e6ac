// What an invoice takes from the records it names: the bill-to lines, terms and salesperson from
// the customer, the description, unit and prices from the item, the line's job from the header.
#pragma once
#include <string>

#include <optional>

#include "records/checker.h"
#include "records/record_file.h"

namespace orv::inv {

// Records with blank texts and zero numbers.
std::string blankHeader();
std::string blankLine();

class Defaults {
 public:
  Defaults();
  // Fills the header's blank bill-to lines, terms and salesperson from its customer; all
  // changes when replace (the customer was just chosen). False when the customer is not on file.
  bool fromCustomer(std::string& header, bool replace);
  // The line's item fills its description and unit when blank, the unit price (list price)
  // when price, the unit cost (standard cost) when cost. False when the item is not on file.
  bool fromItem(std::string& line, bool price, bool cost);
  // The header's job when it is on file and another customer's; nullopt otherwise (a customer
  // or job not on file is said by the checks of the references).
  std::optional<Problem> otherCustomersJob(const std::string& header);
  // A blank job and cost code of the line come from the header's job, a blank taxable is Y.
  static void fromHeader(std::string& line, const std::string& header);

 private:
  RecordFile cust_, item_, job_;
};

}  // namespace orv::inv
