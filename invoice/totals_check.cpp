/*
 * Recomputes invoice amounts with the same calculation that storing uses and reports where the
 * stored values differ. The check of one invoice returns its problems as a list. The check of the
 * whole store makes three passes, over headers, lines and billed marks, writes each finding to the
 * stream and returns their count. Nothing is corrected or written to the record files.
 */
#include "invoice/totals_check.h"

#include <ostream>

#include "base/bytes.h"
#include "base/number_mask.h"
#include "invoice/invoice_calc.h"
#include "invoice/invoice_records.h"

namespace orv::inv {
namespace {

// An amount as the invoice prints it.
std::string shown(Cents c) {
  // The mask pads the number on the left, so the blanks are cut for use inside a sentence.
  std::string s = FMTNUM(toDouble(c), "-###,###,###,###.##");
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// Both sides are amounts in cents, so an exact comparison serves and a difference of one cent is
// reported.
void differs(std::vector<Problem>& out, const char* field, Cents stored, Cents computed,
             const char* makes) {
  if (stored != computed)
    out.push_back({field, "stored " + shown(stored) + ", " + makes + " " + shown(computed)});
}

}  // namespace

std::vector<Problem> totalsProblems(InvoiceFiles& files, const std::string& header) {
  std::vector<Problem> out;
  const std::string number = rtrim(getText(header, kHdrNumber));
  const std::vector<std::string> lines = files.lines(number);
  for (const std::string& l : lines) {
    const LineAmounts a = lineAmounts(l);
    const std::string at = "line " + std::to_string(getI16(l, kLinLine)) + " ";
    // The stored doubles are turned into cents before they are compared with the computed amounts.
    const Cents ext = centsOf(getF64(l, kLinExt)), cost = centsOf(getF64(l, kLinCostExt));
    if (ext != a.extension)
      out.push_back({"extension", at + "stored " + shown(ext) + ", quantity x unit price makes " +
                                      shown(a.extension)});
    if (cost != a.costExtension)
      out.push_back({"cost_extension", at + "stored " + shown(cost) +
                                           ", quantity x unit cost makes " + shown(a.costExtension)});
  }
  // A blank job gives 0 percent, so its stored retainage is still checked; an unknown job gives no
  // value and is handled below.
  const std::optional<float> pct = files.retainagePct(getText(header, kHdrJob));
  const Totals have = storedTotals(header);
  Totals want = invoiceTotals(header, lines, pct.value_or(0.0f));
  // A job not on file tells no percentage: the retainage stored is taken as it stands.
  if (!pct) want.retainage = have.retainage, want.due = want.total - have.retainage;
  differs(out, "subtotal", have.subtotal, want.subtotal, "the lines make");
  differs(out, "sales_tax", have.tax, want.tax, "the lines make");
  differs(out, "invoice_total", have.total, want.total, "the lines make");
  differs(out, "retainage", have.retainage, want.retainage, "the lines make");
  differs(out, "amount_due", have.due, want.due, "the lines make");
  if (have.lines != want.lines)
    out.push_back({"line_count", "stored " + std::to_string(have.lines) + ", the invoice has " +
                                     std::to_string(want.lines) + " lines"});
  return out;
}

size_t checkAllTotals(InvoiceFiles& files, std::ostream& out) {
  size_t n = 0;
  std::string key, rec;
  // The lookups made for each header read the line and job files, so the position in the header
  // file holds for GetNext.
  for (Status st = files.headers().read(Op::GetFirst, 0, key, rec); st == Status::Ok;
       st = files.headers().read(Op::GetNext, 0, key, rec)) {
    const std::string head = rec;
    for (const Problem& p : totalsProblems(files, head)) {
      out << "ARJCHDR " << rtrim(getText(head, kHdrNumber)) << ": " << p.field << ": " << p.what
          << '\n';
      ++n;
    }
  }
  std::string last;
  for (Status st = files.lineFile().read(Op::GetFirst, 0, key, rec); st == Status::Ok;
       st = files.lineFile().read(Op::GetNext, 0, key, rec)) {
    const std::string number = rtrim(getText(rec, kLinNumber));
    // Lines of one invoice stand together in key order, so comparing with the number before is
    // enough to look up and report each invoice once.
    if (number == last) continue;
    last = number;
    if (!files.exists(number)) {
      out << "ARJCLIN " << number << ": invoice_number: no invoice " << number << " on file\n";
      ++n;
    }
  }
  // Every mark of a billed issue names a line that is on file.
  RecordFile marks("ARBILLED");
  for (Status st = marks.read(Op::GetFirst, 0, key, rec); st == Status::Ok;
       st = marks.read(Op::GetNext, 0, key, rec)) {
    const std::string number = rtrim(getText(rec, kBillInvoice));
    std::string lineKey = numberKey(number) + std::string(2, '\0'), line;
    // The line number sits at the same offset in the key as in the record, right after the number,
    // so the record's field can place it in the key.
    putI16(lineKey, kLinLine, getI16(rec, kBillLine));
    if (files.lineFile().find(0, lineKey, line) != Status::Ok) {
      // A mark is named by its entry: three texts of 8 bytes, then the integer at offset 24.
      out << "ARBILLED " << rtrim(getText(rec, RecField{0, 8})) << "/" << rtrim(getText(rec, RecField{8, 8}))
          << "/" << rtrim(getText(rec, RecField{16, 8})) << "/" << getI32(rec, 24)
          << ": line_number: no line " << getI16(rec, kBillLine) << " of invoice " << number
          << " on file\n";
      ++n;
    }
  }
  return n;
}

}  // namespace orv::inv
