/*
 * Loads invoices from two CSVs in one transaction, in two stages. First the rows are parsed,
 * completed with defaults, tied together by invoice number and checked, with the problems of all
 * rows collected in the report. Only if there are none does the second stage number, complete and
 * insert each invoice, then raise the next number and commit. A refusal returns the report and a
 * record manager failure throws, both after the transaction is aborted.
 */
#include "invoice/invoice_import.h"

#include <algorithm>
#include <map>
#include <ctime>
#include <set>

#include "base/bytes.h"
#include "invoice/invoice_calc.h"
#include "invoice/invoice_defaults.h"
#include "invoice/invoice_records.h"
#include "invoice/invoice_store.h"
#include "records/reccsv.h"

namespace orv::inv {
namespace {

// Fields whose given values are compared with the computed ones once an invoice is complete;
// ignored() looks them up in the row by these names.
constexpr const char* kHeaderComputed[] = {"subtotal", "sales_tax", "invoice_total",
                                           "retainage", "line_count", "amount_due"};
constexpr const char* kLineComputed[] = {"extension", "cost_extension"};

// One parsed CSV row. The record alone cannot tell a cell left out from one given as zero or
// blank, so the cells are kept beside it, and the CSV line is kept for messages.
struct Row {
  int line = 0;
  std::string rec;
  Json given;  // the cells the row gave
};

struct Input {
  std::vector<Row> headers, lines;
};

// The rows of one CSV as records of file; a row that does not make a record is refused.
std::vector<Row> readRows(const Layout& layout, const std::string& name, std::istream& in,
                          std::vector<std::string>& refused) {
  CsvReader csv(in);
  std::vector<std::string> header, cells;
  std::vector<Row> rows;
  // A bad header row makes the whole CSV unreadable, so it throws, while bad data rows below are
  // collected in refused. An input with no row at all gives an empty result.
  try {
    if (!csv.next(header)) return rows;
    checkCsvHeader(layout, header);
  } catch (const RecError& e) {
    std::string m = e.what();
    // The reader's own "line N: " prefix is dropped because the name and line are put in front
    // here.
    if (m.starts_with("line ")) m = m.substr(m.find(": ") + 2);
    throw RecError(name + ":" + std::to_string(std::max(csv.line(), 1)) + ": " + m);
  }
  for (;;) {
    try {
      if (!csv.next(cells)) break;
    } catch (const RecError& e) {
      std::string m = e.what();
      if (m.starts_with("line ")) m = m.substr(m.find(": ") + 2);
      refused.push_back(name + ":" + std::to_string(csv.line()) + ": row: " + m);
      // An error from the reader itself ends this CSV, but the rows already read are kept and
      // still checked. A row that only fails to convert is skipped further down and reading goes
      // on.
      break;
    }
    // A blank line comes as one cell of white space and is passed over without a message.
    if (cells.size() == 1 && cells[0].find_first_not_of(" \t\r") == std::string::npos) continue;
    Row r;
    r.line = csv.line();
    try {
      r.given = csvRecord(layout, header, cells);
      r.rec = recordFromJson(&layout, r.given, layout.length);
    } catch (const RecError& e) {
      std::string m = e.what();
      // Without its "field " prefix the message already has the form "field: what"; a message that
      // names no field is put under "row".
      if (m.starts_with("field ")) m = m.substr(6);
      refused.push_back(name + ":" + std::to_string(r.line) + ": " +
                        (m.find(": ") == std::string::npos ? "row: " : "") + m);
      continue;
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

bool given(const Row& r, const char* field) {
  return r.given.contains(field);
}

// A computed field the row gave with another value than the one computed.
void ignored(const Row& r, const Layout& layout, const char* field, const std::string& computed,
             const std::string& name, std::vector<std::string>& warnings) {
  if (!given(r, field)) return;
  const LayoutField* f = fieldNamed(layout, field);
  // r.rec is still the record as parsed, since defaults and computed values go into copies. Both
  // values are formatted by the layout, so a different spelling of the same number in the CSV
  // raises no warning.
  const std::string was = fieldText(*f, r.rec);
  if (was == fieldText(*f, computed)) return;
  warnings.push_back(name + ":" + std::to_string(r.line) + ": " + field +
                     ": is computed; the " + was + " given is ignored, " +
                     fieldText(*f, computed) + " is stored");
}

}  // namespace

ImportReport importInvoices(Checker& checker, const std::string& hName, std::istream& hIn,
                            const std::string& lName, std::istream& lIn) {
  const Layout* hl = checker.layout("ARJCHDR");
  const Layout* ll = checker.layout("ARJCLIN");
  if (!hl || !ll) throw RecError("ARJCHDR, ARJCLIN: no layout for the invoice files");
  InvoiceFiles files;
  Defaults defaults;
  ImportReport report;
  auto refuse = [&](const std::string& name, int line, const Problem& p) {
    report.refused.push_back(name + ":" + std::to_string(line) + ": " + p.field + ": " + p.what);
  };
  Input in;
  // Both CSVs are read before the transaction begins, so a wrong header row throws with nothing to
  // abort.
  in.headers = readRows(*hl, hName, hIn, report.refused);
  in.lines = readRows(*ll, lName, lIn, report.refused);

  if (Status st = beginTransaction(); st != Status::Ok)
    throw RecError("cannot begin a transaction (status " + std::to_string(statusNumber(st)) + ")");
  // Stays on only while rows are checked and is turned off before the first insert.
  checker.rememberLookups(true);
  // An invoice being put together. lineRows[i] is the CSV row of inv.lines[i], so the two must be
  // reordered together; the pointers go into the vectors of in, which must not change from here
  // on.
  struct Pending {
    Invoice inv;
    const Row* row;
    std::vector<const Row*> lineRows;
  };
  std::vector<Pending> invoices;
  // Holds indexes because invoices grows and may move its elements. Headers without a number share
  // the empty key.
  std::map<std::string, size_t> byNumber;  // CSV invoice number -> invoice
  size_t unnumbered = 0;
  for (const Row& r : in.headers) {
    Pending p{{r.rec, {}, {}}, &r, {}};
    std::string& h = p.inv.header;
    const std::string number = rtrim(getText(h, kHdrNumber));
    (void)defaults.fromCustomer(h, false);  // a customer not on file is said by the checks
    if (rtrim(getText(h, kHdrDate)).empty()) {
      std::time_t t = std::time(nullptr);
      char buf[8];
      std::strftime(buf, sizeof buf, "%m%d%y", std::localtime(&t));
      putText(h, kHdrDate, buf);
    }
    // Checked after the defaults are in, so values taken from the customer are checked as well.
    std::vector<Problem> ps = checker.check("ARJCHDR", h);
    if (auto p2 = defaults.otherCustomersJob(h)) ps.push_back(*p2);
    if (number.empty()) {
      // A missing number is no fault in a header: takeNumber supplies one before the insert.
      std::erase_if(ps, [](const Problem& q) { return q.field == "invoice_number"; });
      ++unnumbered;
    } else if (byNumber.count(number)) {
      ps.push_back({"invoice_number", "is given to two headers"});
    } else if (files.exists(number)) {
      ps.push_back({"invoice_number", "an invoice of this number is on file"});
    }
    for (const Problem& q : ps) refuse(hName, r.line, q);
    // The first header of a number keeps it, and refused headers are entered too, so their lines
    // are still checked instead of being reported as having no header.
    if (!byNumber.count(number)) byNumber[number] = invoices.size();
    invoices.push_back(std::move(p));
  }
  for (const Row& r : in.lines) {
    std::string l = r.rec;
    const std::string number = rtrim(getText(l, kLinNumber));
    auto it = byNumber.find(number);
    std::vector<Problem> ps;
    if (it == byNumber.end()) {
      ps.push_back({"invoice_number", number.empty() ? "is empty"
                                                     : "no header of invoice " + number + " in " + hName});
    } else if (number.empty() && unnumbered > 1) {
      // A line without a number can belong only to a single unnumbered header; with two or more
      // the choice would be a guess.
      ps.push_back({"invoice_number", "is empty, and more than one header has no number"});
    } else {
      Pending& p = invoices[it->second];
      Defaults::fromHeader(l, p.inv.header);
      // Whether a cell was given decides here, not its value, so a given price of 0 is not
      // replaced by the list price.
      if (!rtrim(getText(l, kLinItem)).empty()) {
        // An item not on file is said by the checks below.
        (void)defaults.fromItem(l, !given(r, "unit_price"), !given(r, "unit_cost"));
      }
      for (const Problem& q : checker.check("ARJCLIN", l))
        if (q.field != "invoice_number") ps.push_back(q);
      p.inv.lines.push_back(l);
      p.lineRows.push_back(&r);
    }
    for (const Problem& q : ps) refuse(lName, r.line, q);
  }
  // Lines are numbered 1, 2, ... in the order of the numbers given, else of their rows.
  int32_t highest = 0;
  for (Pending& p : invoices) {
    std::vector<size_t> order(p.inv.lines.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::set<int> seen;
    for (size_t i = 0; i < order.size(); ++i) {
      // 0 means the row gave no line number; it is not a duplicate, but it keeps seen smaller than
      // order.
      const int n = getI16(p.inv.lines[i], kLinLine);
      if (n != 0 && !seen.insert(n).second)
        refuse(lName, p.lineRows[i]->line, {"line_number", "is given twice for invoice " +
                                                               rtrim(getText(p.inv.header, kHdrNumber))});
    }
    // Sorts only when every line has a number of its own: 20, 10, 30 puts the second row first,
    // while 20, 0, 10 keeps the order of the rows.
    if (!seen.empty() && seen.size() == order.size())
      std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return getI16(p.inv.lines[a], kLinLine) < getI16(p.inv.lines[b], kLinLine);
      });
    Invoice sorted{p.inv.header, {}, {}};
    std::vector<const Row*> rows;
    for (size_t i : order) sorted.lines.push_back(p.inv.lines[i]), rows.push_back(p.lineRows[i]);
    p.inv = std::move(sorted);
    p.lineRows = std::move(rows);
    // atoi makes a blank number 0, so invoices still to be numbered do not affect the highest.
    highest = std::max<int32_t>(highest, std::atoi(rtrim(getText(p.inv.header, kHdrNumber)).c_str()));
  }
  checker.rememberLookups(false);
  // Aborts before throwing, which makes "nothing was loaded" true. It never returns, so code after
  // a call to it runs only on success.
  auto fail = [&](Status st, const std::string& what) {
    (void)abortTransaction();
    throw RecError(what + " (status " + std::to_string(statusNumber(st)) + "); nothing was loaded");
  };
  // The checks above run to the end before this test, so one run reports the problems of all rows
  // that could be read.
  if (!report.refused.empty()) {
    (void)abortTransaction();
    return report;
  }
  for (Pending& p : invoices) {
    StoreRefusal why;
    if (rtrim(getText(p.inv.header, kHdrNumber)).empty()) {
      const std::string n = files.takeNumber(why.what);
      if (n.empty()) fail(Status::IoError, why.what);
      putText(p.inv.header, kHdrNumber, n);
    }
    // Must come before the comparisons below, which set the given values against the completed
    // records.
    files.complete(p.inv);
    for (size_t i = 0; i < p.lineRows.size(); ++i)
      for (const char* f : kLineComputed)
        ignored(*p.lineRows[i], *ll, f, p.inv.lines[i], lName, report.warnings);
    for (const char* f : kHeaderComputed)
      ignored(*p.row, *hl, f, p.inv.header, hName, report.warnings);
    if (Status st = files.insert(p.inv, why); st != Status::Ok) {
      // A reason in why is a refusal of this invoice and goes into the report under its header
      // row; a bare status is a failure and throws.
      if (!why.what.empty()) {
        refuse(hName, p.row->line, {why.field, why.what});
        (void)abortTransaction();
        // The warnings say what "is stored", which no longer holds after the abort.
        report.warnings.clear();
        return report;
      }
      fail(st, hName + ":" + std::to_string(p.row->line) + ": cannot insert the invoice");
    }
  }
  // Numbers given in the CSV did not come from takeNumber, so the next number must pass the
  // highest of them, or a later invoice could be given one already on file. This is part of the
  // same transaction.
  if (Status st = files.passNumber(std::to_string(highest)); st != Status::Ok)
    fail(st, "ARCTRL: cannot raise the next invoice number");
  if (Status st = endTransaction(); st != Status::Ok) fail(st, "cannot commit");
  // Set only after the commit, so the count never covers invoices that were rolled back.
  report.inserted = invoices.size();
  return report;
}

}  // namespace orv::inv
