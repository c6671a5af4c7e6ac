// Invoices as they are stored: a header of "ARJCHDR", its lines of "ARJCLIN" and the marks of
// the posted issues its lines bill ("ARBILLED"), written together in one transaction, with the
// invoice number taken from the control record ("ARCTRL") in that same transaction.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "records/checker.h"
#include "records/record_file.h"

namespace orv::inv {

// A posted issue billed by an invoice line: the journal entry's key 0, the line's number.
struct Bill {
  std::string entry;
  int line = 0;
};

struct Invoice {
  std::string header;               // "ARJCHDR" record; a blank number takes the next one
  std::vector<std::string> lines;   // "ARJCLIN" records, in line order
  std::vector<Bill> bills;
  bool operator==(const Invoice& o) const { return header == o.header && lines == o.lines; }
};

// What refused a store: the field (a layout field name) and why, or a record manager status.
struct StoreRefusal {
  std::string field, what;
};

class InvoiceFiles {
 public:
  // Opens the invoice files; throws RecError naming the one that cannot be opened.
  InvoiceFiles();

  // The stored invoice of that number; nullopt when there is none.
  std::optional<Invoice> read(const std::string& number);
  // The lines of an invoice in line order.
  std::vector<std::string> lines(const std::string& number);
  // The retainage percentage of a job: 0 for none (blank), nullopt when it is not on file.
  std::optional<float> retainagePct(const std::string& job);
  // Computes every derived field of inv: line numbers in order, extensions, totals.
  void complete(Invoice& inv);

  // Stores inv in one transaction: the invoice it replaces (replacing, a number; empty for a
  // new one) goes, lines and marks with it; a blank number takes the control record's next.
  // inv's header then holds its number. A refusal leaves every file as it was.
  // With asRead, the invoice replaced must still be as it was read, else nothing is stored.
  std::optional<StoreRefusal> store(Invoice& inv, const std::string& replacing = "",
                                    const Invoice* asRead = nullptr);
  // Deletes an invoice with its lines, freeing the issues it billed; a refusal as store's.
  std::optional<StoreRefusal> remove(const std::string& number);

  // The next number the control record gives, taken inside the caller's transaction; a number
  // already on file is passed over. Empty with why when the control record fails.
  std::string takeNumber(std::string& why);
  // Raises the control record past a number given by hand, inside the caller's transaction.
  Status passNumber(const std::string& number);
  // Whether an invoice of that number is on file.
  bool exists(const std::string& number);
  // Inserts a completed invoice, its lines and its marks inside the caller's transaction; a
  // number on file or an issue billed already is said in why.
  Status insert(const Invoice& inv, StoreRefusal& why);

  RecordFile& headers() { return hdr_; }
  RecordFile& lineFile() { return lin_; }
  RecordFile& billFile() { return bill_; }

 private:
  Status dropInvoice(const std::string& number);
  RecordFile hdr_, lin_, ctl_, bill_, job_;
};

// The 8-byte key text of an invoice number.
std::string numberKey(const std::string& number);
// The key 0 of the first line of an invoice.
std::string firstLineKey(const std::string& number);

}  // namespace orv::inv
