/*
 * Loads CSV rows into one record file inside a single transaction. Each row passes from CsvReader
 * through csvRecord and recordFromJson to a fixed-length record, then through the caller's rule
 * and the checker, and is inserted at once. Refusals are gathered instead of thrown, so one run
 * can report many bad rows, and a single refusal keeps the transaction from being committed.
 * tellImport prints the resulting report and turns it into an exit status.
 */
#include "records/import.h"

#include <unistd.h>

#include <iostream>

#include "records/reccsv.h"
#include "runtime/progmain.h"

namespace orv {
namespace {

// "field NAME: what" of the layout routines as "NAME: what".
Problem problemOf(const std::string& message) {
  // "field QTY: 70000 is out of range" gives QTY and the text after the first colon; a message
  // without that lead, such as a wrong cell count, goes under "row".
  const std::string lead = "field ";
  if (message.starts_with(lead)) {
    const size_t colon = message.find(": ");
    if (colon != std::string::npos)
      return {message.substr(lead.size(), colon - lead.size()), message.substr(colon + 2)};
  }
  return {"row", message};
}

// A reader's message without the "line N: " it begins with; the import names the line itself.
std::string withoutLine(const std::string& message) {
  if (!message.starts_with("line ")) return message;
  const size_t colon = message.find(": ");
  return colon == std::string::npos ? message : message.substr(colon + 2);
}

// Names the field to blame for a duplicate key: the one that starts where key 0 does, or "row"
// when the layout has no key or no field starts there.
std::string firstKeyField(const Layout& l) {
  if (l.keys.empty()) return "row";
  const LayoutField* f = fieldAt(l, parseKeyDef(l.keys[0]).segs.at(0).offset);
  return f ? f->name : "row";
}

// Ends a transaction left open by an error on the way out.
class Transaction {
 public:
  Transaction() {
    if (Status st = beginTransaction(); st != Status::Ok)
      throw RecError("cannot begin a transaction (status " + std::to_string(statusNumber(st)) + ")");
  }
  ~Transaction() {
    // Reached with open_ still set when importRows returns or throws before commit; a destructor
    // has no caller to hand the status to.
    if (open_) (void)abortTransaction();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Status commit() {
    // Cleared first, so the destructor does not abort after endTransaction, whatever that returns;
    // the caller has to look at the status.
    open_ = false;
    return endTransaction();
  }

 private:
  bool open_ = true;
};

}  // namespace

std::function<void(int)> terminalProgress() {
  if (!::isatty(STDERR_FILENO)) return {};
  return [](int line) { std::cerr << '\r' << programName() << ": line " << line << std::flush; };
}

int tellImport(const ImportReport& r, std::string_view what) {
  for (const std::string& w : r.warnings) std::cerr << w << '\n';
  for (const std::string& l : r.refused) std::cerr << l << '\n';
  if (!r.refused.empty()) {
    complain("nothing imported");
    return kExitFailure;
  }
  complain(std::to_string(r.inserted) + " " + std::string(what) + " imported");
  return kExitOk;
}

ImportReport importRows(Checker& checker, const std::string& file, const std::string& name,
                        std::istream& in, const RowRule& rule,
                        const std::function<void(int)>& progress) {
  const Layout* layout = checker.layout(file);
  if (!layout) throw RecError(file + ": no layout for the file");
  RecordFile out(file);
  needOpen(out);
  // Records are built to the layout's length and inserted as they stand, so the two lengths must
  // agree.
  if (out.reclen() != layout->length)
    throw RecError(file + ": the layout is for records of " + std::to_string(layout->length) +
                   " bytes, the file's records have " + std::to_string(out.reclen()));
  CsvReader csv(in);
  std::vector<std::string> header, cells;
  ImportReport report;
  try {
    if (!csv.next(header)) return report;
    checkCsvHeader(*layout, header);
  } catch (const RecError& e) {
    // line() is still 0 when the byte-order mark is broken, hence the lower bound of 1.
    throw RecError(name + ":" + std::to_string(std::max(csv.line(), 1)) + ": " +
                   withoutLine(e.what()));
  }
  const std::string keyField = firstKeyField(*layout);
  auto said = [&](std::vector<std::string>& to, int line, const Problem& p) {
    to.push_back(name + ":" + std::to_string(line) + ": " + p.field + ": " + p.what);
  };
  // Declared after out, so it is destroyed first and an abort happens while out still exists.
  Transaction txn;
  checker.rememberLookups(true);
  size_t inserted = 0;
  int rows = 0;
  for (;;) {
    try {
      if (!csv.next(cells)) break;
    } catch (const RecError& e) {
      said(report.refused, csv.line(), {"row", withoutLine(e.what())});
      // An open quote has swallowed the rest of the input, so there is no next row to go on with.
      break;
    }
    const int line = csv.line();
    if (progress && ++rows % 1000 == 0) progress(line);
    // A blank line arrives as one cell of blanks and is not taken for a record.
    if (cells.size() == 1 && cells[0].find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string rec;
    try {
      rec = recordFromJson(layout, csvRecord(*layout, header, cells), layout->length);
    } catch (const RecError& e) {
      said(report.refused, line, problemOf(e.what()));
      continue;
    }
    std::vector<Problem> problems, own, warnings;
    // The rule may fill in fields, so it runs before the checker sees the record.
    if (rule) rule(rec, line, own, warnings);
    problems = checker.check(file, rec);
    problems.insert(problems.end(), own.begin(), own.end());
    for (const Problem& w : warnings) said(report.warnings, line, w);
    if (!problems.empty()) {
      for (const Problem& p : problems) said(report.refused, line, p);
      continue;
    }
    // Once a row is refused nothing goes in; the rest are still checked.
    if (!report.refused.empty()) continue;
    // A duplicate key shows up only here, so once a row is refused the keys of later rows go
    // untested.
    Status st = out.insert(rec);
    if (st == Status::DuplicateKey) {
      said(report.refused, line, {keyField, kKeyExists});
    } else if (st != Status::Ok) {
      checker.rememberLookups(false);
      throw RecError(name + ":" + std::to_string(line) + ": cannot insert the record (status " +
                     std::to_string(statusNumber(st)) + "); nothing was loaded");
    } else {
      ++inserted;
    }
  }
  checker.rememberLookups(false);
  if (progress && rows >= 1000) std::cerr << '\n';
  // Leaving without commit makes txn abort, which undoes the inserts made so far.
  if (!report.refused.empty()) return report;
  if (Status st = txn.commit(); st != Status::Ok)
    throw RecError(file + ": cannot commit (status " + std::to_string(statusNumber(st)) +
                   "); nothing was loaded");
  report.inserted = inserted;
  return report;
}

}  // namespace orv
