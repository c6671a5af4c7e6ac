// A print run: a form, the invoices of a range of invoice numbers in key order, and a writer.
// The header records come from the form's first header file, the line items of each from its
// first line-item file: the records whose first key segment equals the header's.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "forms/dictionary.h"
#include "forms/file_slots.h"
#include "output/writer.h"
#include "print/compose.h"
#include "print/form.h"
#include "print/records.h"
#include "print/sysfields.h"

namespace orv::print {

struct PrintRequest {
  std::string form;
  std::string from, to;  // invoice numbers; empty: no limit
  std::string date;      // the print date, MMDDYY
  bool unprinted = false;  // only invoices the print history does not have
  bool asStored = false;   // also invoices whose stored totals disagree with their lines
  // Unset: every invoice of the range; else those it keeps.
  std::function<bool(const std::string& number)> keep = nullptr;
  std::string formFile = {};  // a form image file to print through in place of form
};

class PrintJob {
 public:
  // Loads the form and opens its files; false with what stands in the way in problems.
  bool open(const PrintRequest& r, std::vector<std::string>& problems);
  // The invoices of the range, counted: their header records are read then, once, in key order
  // (from the range's first header to its last when the key tells where they are).
  int count();
  // Prints the invoices counted (counting them first when not yet); progress is told each
  // invoice as it starts (its number and how many came before it); warn hears of each number
  // printed as "*" (invoice, page and element). False when the writer failed (its error says
  // why).
  bool print(PageWriter& out, const std::function<void(const std::string&, int)>& progress,
             const std::function<void(const std::string&)>& warn = {});
  void close();
  ~PrintJob() { close(); }
  // The invoice numbers counted, in print order; the file the headers are read from.
  std::vector<std::string> numbers();
  // Each counted invoice's value of the header field of that name, in print order ("" where the
  // form's header group has no such field).
  std::vector<std::string> headerValues(std::string_view field);
  const std::string& headerFile() const { return headerFile_; }

 private:
  bool inRange(const std::string& number) const;
  // The invoice of header record head, its line items and joined records read.
  void readInvoice(const std::string& head, Invoice& inv);

  BtSlotTable bt_;
  PrintRequest req_;
  Form form_;
  Arr1<GroupFiles, kGroups> one_, two_;
  SystemFields sys_;
  DictKeySegment headKey_, lineKey_;
  std::string headKeyRest_, lineKeyRest_;  // the lowest value of each key's other segments
  std::vector<std::string> headers_;       // the header records of the range, once counted
  Invoice inv_;                            // the invoice printing, its room kept for the next
  std::string headerFile_;
  bool read_ = false;
  bool open_ = false;
};

}  // namespace orv::print
