// Job cost: the posted job-cost transactions by job, by the job key's levels below the job and by
// cost type, with units and amount at each level, a grand total, and each job's contract.
#include <algorithm>
#include <map>
#include <tuple>

#include "base/bytes.h"
#include "output/report_page.h"
#include "postdata/postcalc.h"
#include "postdata/postrec.h"
#include "reports/recfile.h"
#include "reports/report.h"

namespace orv {
namespace {

constexpr int kTrnFile = 1, kJobFile = 2, kLevelFile = 3, kCostFile = 4;
// Job master and cost codes.
constexpr RecField kJobNumber{0, 11}, kJobName{11, 30}, kCostCode{0, 8}, kCostText{8, 30};
constexpr size_t kJobContract = 127;
// Columns of the lines (from 1).
constexpr size_t kDateCol = 7, kDescCol = 17, kSourceCol = 49, kTypeCol = 57, kUnitsCol = 94,
                 kAmountCol = 108;

// Amounts climb through add: a transaction into types_, these into the level's total in endLevel,
// that into jobTotal_, and jobTotal_ into grand_ in endJob.
struct Totals {
  double units = 0, amount = 0;
  void add(double u, double a) { units += u, amount += a; }
  void add(const Totals& t) { add(t.units, t.amount); }
};

// The label is cut to leave a blank before the units: at indent 5 it gets 94 - 5 - 1 = 88
// characters, columns 5 to 92.
std::string figures(size_t indent, std::string_view label, const Totals& t) {
  std::string l(132, ' ');
  place(l, indent, label.substr(0, kUnitsCol - indent - 1));
  place(l, kUnitsCol, unitsText(t.units));
  place(l, kAmountCol, amountText(t.amount));
  return rtrim(l);
}

// Prints by control breaks: run walks the transactions in key order and opens a new job or level
// when the key changes, each start first closing what was open. Without that order a job would be
// headed and totalled more than once.
class JobCost : public Report {
 public:
  JobCost() : trn_(kTrnFile), jobs_(kJobFile), levels_(kLevelFile), costs_(kCostFile) {}

  Refusal open(const ReportContext& ctx, const Selection& sel) override {
    sel_ = sel;
    const std::string trnPath = ctx.path("JCCURTRN"), jobPath = ctx.path("JCJOB");
    if (Status st = trn_.open(trnPath); st != Status::Ok)
      return {cannotRead(ctx, "the job-cost transactions", trnPath, statusNumber(st))};
    if (Status st = jobs_.open(jobPath); st != Status::Ok)
      return {cannotRead(ctx, "the jobs", jobPath, statusNumber(st))};
    // The level names, and the cost codes' texts, when the company keeps them.
    if (levels_.open(ctx.path("JCONE")) == Status::Ok &&
        levels_.find(Op::GetEqual, "R2") == Status::Ok)
      seg_ = readR2(levels_.rec());
    applyWidthRule(seg_.width);
    // With a width of 0 each job would read as empty, the same as the initial job_, so startJob
    // would not run and endJob would return before adding to grand_.
    if (seg_.width[1] <= 0) seg_.width[1] = 20;
    (void)costs_.open(ctx.path("JCCOST"));
    for (const auto& [name, job, field] :
         {std::tuple{ctx.names.jobFrom, sel.jobFrom, Field::JobFrom},
          {ctx.names.jobTo, sel.jobTo, Field::JobTo}})
      if (!job.empty() && !jobRecord(job))
        return {std::string(name) + " " + job + ": no such job in the jobs (JCJOB)", field};
    return {};
  }

  bool run(ReportSink& out, const Progress& progress) override {
    out.begin("JOB COST REPORT", heading(),
              {"job", "job_name", "level", "cost_code", "cost_type", "date", "description",
               "source", "units", "amount"});
    size_t done = 0;
    Status st =
        sel_.jobFrom.empty() ? trn_.first() : trn_.find(Op::GetGreaterOrEqual, sel_.jobFrom);
    for (; st == Status::Ok && !out.failed(); st = trn_.next()) {
      if (++done % 1000 == 0 && progress) progress(done, trn_.records());
      const std::string& r = trn_.rec();
      const std::string key = getText(r, kJcTrnJob);
      // Only as many characters as jobTo has are compared, so keys that start with it are
      // included: with jobTo "120" the key "120-05" stays and "121" ends the loop. Stopping is
      // right because later keys are higher still.
      if (!sel_.jobTo.empty() && rtrim(key).substr(0, sel_.jobTo.size()) > sel_.jobTo) break;
      const std::string date = getText(r, kJcTrnDate), type = getText(r, kJcTrnType);
      // Skipped before the headings, so a job or level without a selected transaction prints
      // nothing.
      if (!inDates(sel_, date) || (!sel_.costType.empty() && type != sel_.costType)) continue;
      const std::string job = rtrim(key.substr(0, static_cast<size_t>(seg_.width[1])));
      // The job is tested first: startJob also closes the open level and leaves level_ empty, so
      // the next line opens a level under the new job.
      if (job != job_) startJob(out, job);
      if (key != level_) startLevel(out, key);
      const double units = getF64(r, kJcTrnUnits), amount = getF64(r, kJcTrnAmount);
      types_[type].add(units, amount);
      if (sel_.detail) {
        std::string l(132, ' ');
        place(l, kDateCol, recapDate(date));
        place(l, kDescCol, getText(r, kJcTrnDesc));
        place(l, kSourceCol, getText(r, kJcTrnSource));
        place(l, kTypeCol, type);
        place(l, kUnitsCol, unitsText(units));
        place(l, kAmountCol, amountText(amount));
        out.detail(rtrim(l), [&] {
          return Cells{job,
                       jobName_,
                       levelText_,
                       costText_,
                       type,
                       date,
                       getText(r, kJcTrnDesc),
                       getText(r, kJcTrnSource),
                       csvNumber(units, 4),
                       csvNumber(amount)};
        });
      }
    }
    if (progress) progress(done, trn_.records());
    // The last job has no later key to close it, and its total reaches grand_ only through this
    // call.
    endJob(out);
    out.line("");
    out.line(figures(1, "GRAND TOTAL", grand_));
    return false;
  }

 private:
  std::string heading() const {
    std::string h(132, ' ');
    place(h, 1, "JOB"), place(h, kDateCol, "DATE"), place(h, kDescCol, "DESCRIPTION");
    place(h, kSourceCol, "SOURCE"), place(h, kTypeCol - 1, "TYPE");
    place(h, kUnitsCol + 7, "UNITS"), place(h, kAmountCol + 9, "AMOUNT");
    return h;
  }

  // The job's record: the first of the jobs whose number starts with the job's characters.
  bool jobRecord(const std::string& job) {
    // The search also succeeds on a higher job, hence the comparison: looking for "120", a record
    // "1210" is refused and "1200" is taken.
    return jobs_.find(Op::GetGreaterOrEqual, job) == Status::Ok &&
           getText(jobs_.rec(), kJobNumber).compare(0, job.size(), job) == 0;
  }

  void startJob(ReportSink& out, const std::string& job) {
    endJob(out);
    job_ = job;
    // Cleared first, so a job missing from the master does not show the name and contract of the
    // one before.
    jobName_.clear(), contract_ = 0;
    if (jobRecord(job)) {
      jobName_ = rtrim(getText(jobs_.rec(), kJobName));
      contract_ = getF64(jobs_.rec(), kJobContract);
    }
    std::string l(132, ' ');
    const std::string label =
        (rtrim(seg_.name[1]).empty() ? "JOB" : rtrim(seg_.name[1])) + " " + job;
    place(l, 1, label);
    place(l, std::max(kDescCol, label.size() + 3),
          jobName_.empty() ? "*** NOT IN THE JOBS (JCJOB)" : jobName_);
    out.line("");
    out.line(rtrim(l));
  }

  // The levels below the job: each segment's name and its characters of the key.
  void startLevel(ReportSink& out, const std::string& key) {
    // Must come first: the old level's totals are printed with the texts that are replaced below.
    endLevel(out);
    level_ = key;
    levelText_.clear(), costText_.clear(), levelLabel_.clear();
    size_t at = static_cast<size_t>(seg_.width[1]);
    std::string last;
    // Cuts the key from left to right, passing over segments of no width. With widths 6, 3 and 4
    // the key "120   01 0450" is job "120" with levels "01" and "0450"; levelText_ becomes "01
    // 0450", and last, here "0450", is what the cost codes are searched for.
    for (int s = 2; s <= 5; ++s) {
      const size_t w = static_cast<size_t>(std::max(seg_.width[s], 0));
      if (w == 0 || at >= key.size()) continue;
      last = rtrim(key.substr(at, w));
      levelText_ += (levelText_.empty() ? "" : " ") + last;
      levelLabel_ += (levelLabel_.empty() ? "" : "  ") + rtrim(seg_.name[s]) + " " + last;
      at += w;
    }
    // Without a level text the rest of the key stands in; the min keeps substr from throwing when
    // at has passed the end.
    if (levelText_.empty()) levelText_ = rtrim(key.substr(std::min(at, key.size())));
    if (levelLabel_.empty()) levelLabel_ = levelText_;
    if (costs_.isOpen() && !last.empty() && costs_.find(Op::GetEqual, last) == Status::Ok)
      costText_ = rtrim(getText(costs_.rec(), kCostText));
    std::string l(132, ' ');
    place(l, 3, levelLabel_);
    if (!costText_.empty()) place(l, 3 + levelLabel_.size() + 2, costText_);
    if (!levelLabel_.empty()) out.line(rtrim(l));
  }

  void endLevel(ReportSink& out) {
    // An empty level_ means that none is open, so the second call, when startLevel follows
    // startJob, does nothing.
    if (level_.empty()) return;
    Totals level;
    for (const auto& [type, t] : types_) {
      const std::string text = figures(5, "COST TYPE " + type, t);
      // Cells go with one kind of line only: the transactions when detail is asked for, otherwise
      // these totals by cost type. Giving cells to both would put the same amounts into the rows
      // twice.
      if (sel_.detail)
        out.line(text);
      else
        out.detail(text, [&] {
          return Cells{job_,
                       jobName_,
                       levelText_,
                       costText_,
                       type,
                       "",
                       "",
                       "",
                       csvNumber(t.units, 4),
                       csvNumber(t.amount)};
        });
      level.add(t);
    }
    if (!levelLabel_.empty()) out.line(figures(3, "TOTAL " + levelLabel_, level));
    jobTotal_.add(level);
    types_.clear();
    level_.clear();
  }

  void endJob(ReportSink& out) {
    // Closed before job_ is cleared, because the level's cells name the job and its total has to
    // be in jobTotal_ before that is printed.
    endLevel(out);
    if (job_.empty()) return;
    out.line(figures(1, "TOTAL " + job_, jobTotal_));
    // A contract of 0 prints no line. The cost is that of the selected transactions: 50000 less
    // 42000 leaves 8000, and a cost above the contract gives a negative remainder.
    if (contract_ != 0) {
      std::string l(132, ' ');
      place(l, 3, "CONTRACT " + amountText(contract_));
      place(l, 34, "COST TO DATE " + amountText(jobTotal_.amount));
      place(l, 68, "REMAINING " + amountText(contract_ - jobTotal_.amount));
      out.line(rtrim(l));
    }
    grand_.add(jobTotal_);
    jobTotal_ = {};
    job_.clear();
  }

  RecFile trn_, jobs_, levels_, costs_;
  Selection sel_;
  JobSegments seg_;
  std::string job_, jobName_, level_, levelText_, levelLabel_, costText_;
  double contract_ = 0;
  std::map<std::string, Totals> types_;  // of the level, by cost type
  Totals jobTotal_, grand_;
};

}  // namespace

std::unique_ptr<Report> makeJobCost() {
  return std::make_unique<JobCost>();
}

}  // namespace orv
