/*
 * Keeps an invoice's header, lines and billed marks in step by changing them inside one record
 * manager transaction. Storing drops the invoice being replaced, settles the number, recomputes
 * the derived fields and inserts the result; deleting uses the same drop step. The helpers that
 * drop, insert and take numbers begin no transaction, so their caller must have one open. They
 * also rely on each file's current record: an update or a remove acts on the record last found in
 * that file.
 */
#include "invoice/invoice_store.h"

#include <unistd.h>

#include <map>

#include "base/bytes.h"
#include "invoice/invoice_calc.h"
#include "invoice/invoice_records.h"
#include "records/write_failure.h"

namespace orv::inv {
namespace {


// Another station's transaction holds the file for a moment: the store is tried again.
bool busy(Status st) {
  return st == Status::FileLocked || st == Status::RecordLocked || st == Status::Conflict;
}
// The first attempt may be followed by 200 more, each after a pause of 20 ms, so a busy store or
// delete waits about 4 seconds before it is refused.
constexpr int kTries = 200;

}  // namespace

// Keys are compared at full width, so the number is cut or padded with blanks: at 8 bytes, "1001"
// becomes "1001" and four blanks.
std::string numberKey(const std::string& number) {
  std::string k = number.substr(0, kHdrNumber.size);
  k.resize(kHdrNumber.size, ' ');
  return k;
}

// The two bytes are -32768 as a 16-bit integer, low byte first: the lowest line number possible,
// so a greater-or-equal read from here lands on the first line whatever its number.
std::string firstLineKey(const std::string& number) {
  return numberKey(number) + std::string("\x00\x80", 2);
}

InvoiceFiles::InvoiceFiles()
    : hdr_("ARJCHDR"), lin_("ARJCLIN"), ctl_("ARCTRL"), bill_("ARBILLED"), job_("JCJOB") {
  needOpen(hdr_), needOpen(lin_), needOpen(ctl_), needOpen(bill_), needOpen(job_);
}

bool InvoiceFiles::exists(const std::string& number) {
  std::string rec;
  return hdr_.find(0, numberKey(number), rec) == Status::Ok;
}

std::vector<std::string> InvoiceFiles::lines(const std::string& number) {
  std::vector<std::string> out;
  const std::string k = numberKey(number);
  std::string key = firstLineKey(number), rec;
  // Key order keeps the lines of an invoice together, so the first record of another number ends
  // the walk; an invoice without lines gives an empty list.
  for (Status st = lin_.read(Op::GetGreaterOrEqual, 0, key, rec);
       st == Status::Ok && getText(rec, kLinNumber) == k; st = lin_.read(Op::GetNext, 0, key, rec))
    out.push_back(rec);
  return out;
}

std::optional<Invoice> InvoiceFiles::read(const std::string& number) {
  Invoice inv;
  if (hdr_.find(0, numberKey(number), inv.header) != Status::Ok) return std::nullopt;
  inv.lines = lines(number);
  // Key 1 of the marks is searched by invoice and line, starting below the lowest line as for the
  // line file.
  std::string key = numberKey(number) + std::string("\x00\x80", 2), rec;
  for (Status st = bill_.read(Op::GetGreaterOrEqual, 1, key, rec);
       st == Status::Ok && getText(rec, kBillInvoice) == numberKey(number);
       st = bill_.read(Op::GetNext, 1, key, rec))
    inv.bills.push_back({getText(rec, kBillEntry), getI16(rec, kBillLine)});
  return inv;
}

std::optional<float> InvoiceFiles::retainagePct(const std::string& job) {
  std::string k = job.substr(0, kJobKeyLen), rec;
  k.resize(kJobKeyLen, ' ');
  if (rtrim(k).empty()) return 0.0f;
  if (job_.find(0, k, rec) != Status::Ok) return std::nullopt;
  return getF32(rec, kJobRetainage);
}

// The header must hold its final number before this runs, because that number is copied into each
// line.
void InvoiceFiles::complete(Invoice& inv) {
  const std::string number = getText(inv.header, kHdrNumber);
  int n = 0;
  std::map<int, int> renumbered;  // line number as it was -> as stored
  for (std::string& l : inv.lines) {
    putText(l, kLinNumber, number);
    renumbered[getI16(l, kLinLine)] = ++n;
    putI16(l, kLinLine, n);
    putLineAmounts(l);
  }
  // A mark whose line is gone frees its issue.
  std::erase_if(inv.bills, [&](const Bill& b) { return !renumbered.count(b.line); });
  for (Bill& b : inv.bills) b.line = renumbered[b.line];
  // A job that is not on file counts as 0 percent here.
  putTotals(inv.header, invoiceTotals(inv.header, inv.lines,
                                      retainagePct(getText(inv.header, kHdrJob)).value_or(0.0f)));
}

std::string InvoiceFiles::takeNumber(std::string& why) {
  std::string ctl;
  Status st = ctl_.find(0, kCtlInvoices, ctl);
  if (st == Status::KeyNotFound) {
    // An installation without the record starts after the highest number on file.
    ctl.assign(kCtlLen, ' ');
    putText(ctl, kCtlId, kCtlInvoices);
    // With 1005 and "A12" on file this ends at 1006: atoi reads "A12" as 0, which cannot raise the
    // start.
    int32_t next = 1001;
    std::string key, rec;
    for (Status s = hdr_.read(Op::GetFirst, 0, key, rec); s == Status::Ok;
         s = hdr_.read(Op::GetNext, 0, key, rec))
      next = std::max<int32_t>(next, std::atoi(rtrim(getText(rec, kHdrNumber)).c_str()) + 1);
    putI32(ctl, kCtlNext, next);
    if (st = ctl_.insert(ctl); st != Status::Ok) return why = writeFailure("ARCTRL", st), "";
    // Reads the new record back, so that it is the current one for the update below.
    st = ctl_.find(0, kCtlInvoices, ctl);
  }
  if (st != Status::Ok) return why = writeFailure("ARCTRL", st), "";
  // If the record says 1007 while 1007 and 1008 are on file, 1009 is given out and 1010 stored as
  // the next.
  int32_t next = getI32(ctl, kCtlNext);
  while (exists(std::to_string(next))) ++next;
  putI32(ctl, kCtlNext, next + 1);
  if (st = ctl_.update(ctl); st != Status::Ok) return why = writeFailure("ARCTRL", st), "";
  return std::to_string(next);
}

Status InvoiceFiles::passNumber(const std::string& number) {
  char* end = nullptr;
  const long n = std::strtol(number.c_str(), &end, 10);
  // Numbers with other characters in them, or outside 1 to 99,999,998, leave the control record
  // alone; the limit keeps n + 1 within eight digits.
  if (end == number.c_str() || *end != '\0' || n <= 0 || n >= 99'999'999) return Status::Ok;
  std::string ctl;
  // A missing control record is no failure: takeNumber builds it from the numbers on file when one
  // is first needed.
  if (Status st = ctl_.find(0, kCtlInvoices, ctl); st != Status::Ok)
    return st == Status::KeyNotFound ? Status::Ok : st;
  // The record only moves up: at 1010, a given 1050 makes it 1051 and a given 1003 changes
  // nothing.
  if (getI32(ctl, kCtlNext) > n) return Status::Ok;
  putI32(ctl, kCtlNext, static_cast<int32_t>(n + 1));
  return ctl_.update(ctl);
}

// A header that cannot be found or removed ends the drop with its status before a line or mark is
// touched.
Status InvoiceFiles::dropInvoice(const std::string& number) {
  std::string rec;
  Status st = hdr_.find(0, numberKey(number), rec);
  if (st == Status::Ok) st = hdr_.remove();
  if (st != Status::Ok) return st;
  const std::string k = numberKey(number);
  // Each pass searches afresh from the start of the invoice, since the record found before has
  // been removed.
  for (;;) {
    std::string key = firstLineKey(number);
    st = lin_.read(Op::GetGreaterOrEqual, 0, key, rec);
    if (st != Status::Ok || getText(rec, kLinNumber) != k) break;
    if (st = lin_.remove(); st != Status::Ok) return st;
  }
  for (;;) {
    std::string key = firstLineKey(number);
    st = bill_.read(Op::GetGreaterOrEqual, 1, key, rec);
    if (st != Status::Ok || getText(rec, kBillInvoice) != k) break;
    if (st = bill_.remove(); st != Status::Ok) return st;
  }
  return Status::Ok;
}

Status InvoiceFiles::insert(const Invoice& inv, StoreRefusal& why) {
  // Failures other than a duplicate leave why empty, which lets store tell a busy file from a real
  // refusal.
  if (Status st = hdr_.insert(inv.header); st != Status::Ok) {
    if (st == Status::DuplicateKey) why = {"invoice_number", "an invoice of this number is on file"};
    return st;
  }
  for (const std::string& l : inv.lines)
    if (Status st = lin_.insert(l); st != Status::Ok) return st;
  const std::string number = getText(inv.header, kHdrNumber);
  for (const Bill& b : inv.bills) {
    std::string rec(kBillLen, ' ');
    putText(rec, kBillEntry, b.entry);
    putText(rec, kBillInvoice, number);
    putI16(rec, kBillLine, b.line);
    if (Status st = bill_.insert(rec); st != Status::Ok) {
      // The entry is the unique key of a mark, so the mark already there names the invoice that
      // billed the issue.
      std::string was;
      if (st == Status::DuplicateKey && bill_.find(0, b.entry, was) == Status::Ok)
        why = {"line_number", "line " + std::to_string(b.line) +
                                  ": the issue is billed already, on invoice " +
                                  rtrim(getText(was, kBillInvoice))};
      return st;
    }
  }
  return Status::Ok;
}

std::optional<StoreRefusal> InvoiceFiles::store(Invoice& inv, const std::string& replacing,
                                                const Invoice* asRead) {
  // Decided once, before the loop, because an attempt writes a number into the header.
  const bool numbered = !rtrim(getText(inv.header, kHdrNumber)).empty();
  for (int attempt = 0;; ++attempt) {
    StoreRefusal why;
    Status st = beginTransaction();
    // The comparison runs inside the transaction that replaces the invoice; it covers the header
    // and the lines.
    if (st == Status::Ok && asRead) {
      const std::optional<Invoice> now = read(replacing);
      if (!now || !(*now == *asRead)) {
        (void)abortTransaction();
        return StoreRefusal{"", now ? "This invoice was changed at another station after you read it."
                                    : "This invoice was deleted at another station."};
      }
    }
    // The old invoice goes first, so that the new one can reuse its number and the issues it had
    // billed.
    if (st == Status::Ok && !replacing.empty()) st = dropInvoice(replacing);
    if (st == Status::Ok && !numbered) {
      std::string number = takeNumber(why.what);
      if (number.empty()) st = Status::IoError;
      putText(inv.header, kHdrNumber, number);
    } else if (st == Status::Ok && numbered && replacing.empty()) {
      st = passNumber(rtrim(getText(inv.header, kHdrNumber)));
    }
    if (st == Status::Ok) {
      // Follows the numbering, as the lines copy the header's number. On a further attempt the
      // lines already run from 1 to n and keep their numbers.
      complete(inv);
      st = insert(inv, why);
    }
    if (st == Status::Ok) st = endTransaction();
    if (st == Status::Ok) return std::nullopt;
    (void)abortTransaction();
    // Blanks the number again, so that the next attempt, or the caller after a refusal, starts
    // from an unnumbered invoice.
    if (!numbered) putText(inv.header, kHdrNumber, "");
    // A refusal that has its own text would come out the same again, so it is returned without a
    // retry.
    if (busy(st) && why.what.empty() && attempt < kTries) {
      ::usleep(20'000);
      continue;
    }
    if (why.what.empty()) why = {"invoice_number", writeFailure("the invoice cannot be stored", st)};
    return why;
  }
}

// Retries as store does; a number that is not on file comes back as a refusal, through the status
// of the header search.
std::optional<StoreRefusal> InvoiceFiles::remove(const std::string& number) {
  for (int attempt = 0;; ++attempt) {
    Status st = beginTransaction();
    if (st == Status::Ok) st = dropInvoice(number);
    if (st == Status::Ok) st = endTransaction();
    if (st == Status::Ok) return std::nullopt;
    (void)abortTransaction();
    if (busy(st) && attempt < kTries) {
      ::usleep(20'000);
      continue;
    }
    return StoreRefusal{"invoice_number", writeFailure("the invoice cannot be deleted", st)};
  }
}

}  // namespace orv::inv
