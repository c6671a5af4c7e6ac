/*
 * Finds the posted issues of a job that no mark in ARBILLED covers and turns them into invoice
 * lines. What unbilledIssues returns goes into billIssues, which adds a line and a mark for each
 * to an invoice such as newJobInvoice begins. Files are only read here: the marks stay in the
 * invoice in memory, so an issue is listed again until its mark is in ARBILLED.
 */
#include "invoice/billing.h"

#include <ctime>
#include <unordered_set>

#include "base/bytes.h"
#include "invoice/invoice_records.h"
#include "postdata/job_levels.h"
#include "postdata/journal_records.h"
#include "postdata/postcalc.h"
#include "records/reclayout.h"

namespace orv::inv {
namespace {

std::string costCode(const IvjcTxn& t) {
  // The cost code follows the job key in the same string; the min keeps substr from throwing when
  // the string is shorter than the key.
  return rtrim(t.job.substr(std::min(t.job.size(), kJobKeyLen), kLinCostCode.size));
}

// The part of job's key its issues share: a job (or a phase) entered with its lower levels zero
// or blank stands for every key under it, so the job's own record bills all its cost codes.
std::string billedScope(const std::string& job) {
  RecordFile one("JCONE");
  std::string rec;
  if (one.find(0, "R2", rec) != Status::Ok) return job;
  const JobSegments levels = readR2(rec);
  size_t end = job.size();
  // Goes from the deepest level up and stops at the first one in use. With levels 5, 3 and 3
  // characters wide, 25001000000 is cut to 25001, while 25001000010 stays whole. Level 1 is never
  // cut.
  for (int i = kJobLevels; i >= 2; --i) {
    const size_t from = static_cast<size_t>(segmentStart(levels, i));
    if (levels.width[i] <= 0 || from >= end) continue;
    const std::string_view level = std::string_view(job).substr(from, end - from);
    if (level.find_first_not_of("0 ") != std::string_view::npos) break;
    end = from;
  }
  return job.substr(0, end);
}

}  // namespace

std::string newJobInvoice(const std::string& job, float taxRate, Invoice& inv) {
  RecordFile jobs("JCJOB");
  std::string k = job.substr(0, kJobKeyLen), j;
  k.resize(kJobKeyLen, ' ');
  if (jobs.find(0, k, j) != Status::Ok) return "no job " + rtrim(k) + " on file";
  // From here on inv is overwritten, so after a missing customer it holds a half-filled header.
  inv = {};
  inv.header = blankHeader();
  putText(inv.header, kHdrJob, k);
  putText(inv.header, kHdrCustomer, getText(j, kJobCustomer));
  putF32(inv.header, kHdrTaxRate, taxRate);
  const std::time_t t = std::time(nullptr);
  char date[8];
  std::strftime(date, sizeof date, "%m%d%y", std::localtime(&t));
  putText(inv.header, kHdrDate, date);
  Defaults d;
  if (!d.fromCustomer(inv.header, true))
    return "the customer " + rtrim(getText(j, kJobCustomer)) + " of job " + rtrim(k) + " is not on file";
  return "";
}

std::vector<PostedIssue> unbilledIssues(const std::string& job) {
  RecordFile journal("IVJCJRNL"), marks("ARBILLED");
  needOpen(journal), needOpen(marks);
  std::unordered_set<std::string> billed;
  std::string key, rec;
  for (Status st = marks.read(Op::GetFirst, 0, key, rec); st == Status::Ok;
       st = marks.read(Op::GetNext, 0, key, rec))
    billed.insert(getText(rec, kBillEntry));
  std::string k = job.substr(0, kJobKeyLen);
  k.resize(kJobKeyLen, ' ');
  const std::string scope = billedScope(k);
  std::vector<PostedIssue> out;
  for (Status st = journal.read(Op::GetFirst, 0, key, rec); st == Status::Ok;
       st = journal.read(Op::GetNext, 0, key, rec)) {
    const JournalEntry e = readEntry(rec);
    if (e.seq == 0 || !e.posted) continue;
    // Read with the mark's own field, so both sides of the lookup have the same 28-byte form.
    const std::string entry = getText(rec, kBillEntry);
    IvjcTxn t = readIvjc(e.txn);
    if (t.job.compare(0, scope.size(), scope) != 0 || billed.count(entry)) continue;
    out.push_back({entry, std::move(t), e.amount});
  }
  return out;
}

void billIssues(Invoice& inv, const std::vector<PostedIssue>& issues, Defaults& defaults) {
  int next = 0;
  // Numbering goes on from the highest line number, not from the count, so gaps cannot lead to a
  // duplicate.
  for (const std::string& l : inv.lines) next = std::max<int>(next, getI16(l, kLinLine));
  for (const PostedIssue& i : issues) {
    std::string l = blankLine();
    putI16(l, kLinLine, ++next);
    putText(l, kLinItem, i.txn.item);
    // The issue's own description goes in before fromItem, which fills only blank text.
    putText(l, kLinDesc, i.txn.desc);
    putText(l, kLinJob, i.txn.job.substr(0, kJobKeyLen));
    putText(l, kLinCostCode, costCode(i.txn));
    const double units = textValue(i.txn.units);
    putF64(l, kLinQty, units);
    (void)defaults.fromItem(l, true, false);
    // The charge is spread over the units: 100.00 for 8 units gives 12.5. Zero units would divide
    // by zero, so they get 0.
    putF32(l, kLinUnitCost, units != 0 ? static_cast<float>(i.charged / units) : 0.0f);
    Defaults::fromHeader(l, inv.header);
    inv.lines.push_back(l);
    inv.bills.push_back({i.entry, next});
  }
}

std::string issueLine(const PostedIssue& i) {
  return i.txn.date + " " + i.txn.item.substr(0, 14) + " " + i.txn.units + " " +
         i.txn.desc.substr(0, 24) + " " + costCode(i.txn);
}

}  // namespace orv::inv
