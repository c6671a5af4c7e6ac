/*
 * Builds the proof list in two steps: proofInput() gathers priced transactions, job levels and job
 * names, and writeProof() lays them out in 132 columns. Both cut the job to jobKeyLength bytes,
 * which is what lets a total line find its name. ReportPage keeps the line count that decides
 * where pages break.
 */
#include "matentry/proof.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/number_mask.h"
#include "postdata/postcalc.h"
#include "records/record_file.h"

namespace orv {
namespace {

// The masks are 14 and 13 characters long, the same as the widths of the extension and unit cost
// columns they fill.
constexpr std::string_view kAmount = "-##,###,###.##", kCost = "-###,###.####";

std::string heading(const JobSegments& seg) {
  std::string h(132, ' ');
  place(h, 1, "ITEM KEY"), place(h, 20, "DESCRIPTION"), place(h, 51, "LOC");
  place(h, 57, "DATE");
  std::string names;
  for (int s = 1; s <= 5; ++s) {
    // A level without a width is left out, and a name is cut to its level's width: PHASE over a
    // width of 3 prints as PHA.
    if (seg.width[s] <= 0) continue;
    if (!names.empty()) names += ' ';
    names += seg.name[s].substr(0, static_cast<size_t>(seg.width[s]));
  }
  place(h, 66, names.substr(0, 25));
  place(h, 92, "TYPE"), place(h, 100, "UNITS"), place(h, 108, "UNIT COST");
  place(h, 124, "EXTENSION");
  return h;
}

}  // namespace

int writeProof(const ProofInput& in, ReportPage& page) {
  Arr1<int, 5> widths = in.levels.width;
  applyWidthRule(widths);
  page.title = std::string(kProofTitle);
  page.heading = heading(in.levels);
  // Jobs in key order; within a job the transactions in the posting's order.
  std::vector<const Priced*> order;
  // Pointers are sorted, so the caller's transactions stay in posting order.
  for (const Priced& p : in.txns) order.push_back(&p);
  auto jobOf = [&](const Priced* p) {
    return getText(p->txn.job, 0, static_cast<size_t>(in.jobKeyLength));
  };
  // The total lines rely on this sort, as a job's end is found by comparing neighbours only. It
  // must be stable, or the posting order within a job is lost.
  std::stable_sort(order.begin(), order.end(),
                   [&](const Priced* a, const Priced* b) { return jobOf(a) < jobOf(b); });
  auto line = [&](const std::string& text) {
    // Tested before the line goes out, so a new page starts only when there is something to put on
    // it.
    if (page.LC > page.LPP) page.RECAPHDR();
    std::string l = text;
    l.resize(132, ' ');
    while (!l.empty() && l.back() == ' ') l.pop_back();
    page.out(l + "\r\n");
    ++page.LC;
  };
  page.RECAPHDR();
  int failing = 0;
  double grand = 0, jobTotal = 0;
  int jobCount = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const Priced& p = *order[i];
    const IvjcTxn& t = p.txn;
    std::string d(132, ' ');
    // Columns are given from 1, as in the heading, while putText() counts from 0.
    auto put = [&](size_t col, size_t w, std::string_view v) { putText(d, col - 1, w, v); };
    put(1, 18, t.item), put(20, 30, t.desc), put(51, 5, t.loc), put(57, 8, recapDate(t.date));
    put(66, 25, fmtJobKey(t.job, widths)), put(93, 1, t.type);
    put(95, 10, UNITSOUT(10, p.units));
    put(106, 13, FMTNUM(p.unitCost, kCost)), put(119, 14, FMTNUM(p.extension, kAmount));
    // A flagged transaction keeps its lines together on one page.
    if (page.LC + static_cast<int>(p.problems.size()) > page.LPP) page.RECAPHDR();
    line(d);
    for (const Problem& pr : p.problems) line(std::string(19, ' ') + "*** " + pr.field + ": " + pr.what);
    // Counts transactions, not problems: one with three problems adds 1.
    failing += p.problems.empty() ? 0 : 1;
    grand += p.extension, jobTotal += p.extension, ++jobCount;
    // The first test guards the second, which would otherwise read past the last transaction.
    if (i + 1 == order.size() || jobOf(order[i + 1]) != jobOf(order[i])) {
      std::string s(132, ' ');
      const std::string job = jobOf(order[i]);
      auto name = in.jobNames.find(job);
      putText(s, 65, 50,
              "TOTAL JOB " + rtrim(fmtJobKey(job, widths)) + " " +
                  (name != in.jobNames.end() ? rtrim(name->second) : std::string("(NOT ON FILE)")));
      // Offset 118 is column 119, under the extensions. The sum is rounded again because adding
      // cents in binary leaves small remainders.
      putText(s, 118, 14, FMTNUM(RND2(jobTotal), kAmount));
      line(s);
      line("");
      jobTotal = 0, jobCount = 0;
    }
  }
  std::string g(132, ' ');
  putText(g, 65, 50,
          "GRAND TOTAL, " + std::to_string(order.size()) + " TRANSACTION" +
              (order.size() == 1 ? "" : "S"));
  putText(g, 118, 14, FMTNUM(RND2(grand), kAmount));
  line(g);
  if (failing)
    line(std::string(65, ' ') + std::to_string(failing) + " TRANSACTION" +
         (failing == 1 ? " FAILS" : "S FAIL") + " A CHECK, MARKED ***");
  page.RECAPEND();
  return failing;
}

ProofInput proofInput(Checker& checker, const std::string& method) {
  ProofInput in;
  in.txns = pricePending(checker, method);
  RecordFile one("JCONE"), jobs("JCJOB");
  std::string rec;
  if (one.find(0, "R2", rec) == Status::Ok) {
    in.levels = readR2(rec);
  } else {
    in.levels.name.fill(std::string(10, ' '));
  }
  const Layout* jobLayout = checker.layout("JCJOB");
  const LayoutField* name = jobLayout ? fieldNamed(*jobLayout, "job_name") : nullptr;
  // When the job master is not open or defines no key, the default length in ProofInput stays.
  if (jobs.status() == Status::Ok && !jobs.def().keys.empty())
    in.jobKeyLength = keyLength(jobs.def().keys[0]);
  for (const Priced& p : in.txns) {
    const std::string job = getText(p.txn.job, 0, static_cast<size_t>(in.jobKeyLength));
    // Only jobs that were found are stored. One that is missing has no entry, and its total line
    // then says NOT ON FILE.
    if (in.jobNames.count(job)) continue;
    if (jobs.find(0, job, rec) == Status::Ok && name)
      in.jobNames[job] = getText(rec, static_cast<size_t>(name->offset), static_cast<size_t>(name->size));
  }
  return in;
}

}  // namespace orv
