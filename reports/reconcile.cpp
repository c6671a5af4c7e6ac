// Posting reconciliation: for every posting run of the journal, the transactions it posted, their
// job-cost amount, their distribution debits and credits and the inventory value that left stock
// (from the inventory history, or the journal where no history is kept). A run where these do
// not agree, a journal entry without its job-cost record or distribution lines, and records the
// posting wrote that no journal entry accounts for, are flagged with the transactions concerned.
#include <cmath>

#include "base/bytes.h"
#include "base/number_mask.h"
#include "output/report_page.h"
#include "postdata/journal_records.h"
#include "postdata/postcalc.h"
#include "postdata/postrec.h"
#include "reports/chains.h"
#include "reports/recfile.h"
#include "reports/report.h"

namespace orv {
namespace {

constexpr int kJrnFile = 1, kTrnFile = 2, kDistFile = 3, kHistFile = 4, kLevelFile = 5;
constexpr size_t kCountCol = 28, kJcCol = 38, kDebitCol = 55, kCreditCol = 72, kStockCol = 89,
                 kStateCol = 106;
// Amounts closer than half a cent are the same; units closer than this are.
constexpr double kCent = 0.005, kSameUnits = 0.000001;

// A text field of a record, without a copy; blanks kept.
std::string_view field(std::string_view rec, RecField f) {
  return f.at < rec.size() ? rec.substr(f.at, f.size) : std::string_view();
}
// The same without its trailing blanks.
std::string_view trimmed(std::string_view s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

bool sameAmount(double a, double b) {
  return std::fabs(a - b) < kCent;
}

struct RunTotals {
  int count = 0, flags = 0;
  double journal = 0, jc = 0, debits = 0, credits = 0, stock = 0;
  bool agrees() const {
    return flags == 0 && sameAmount(jc, journal) && sameAmount(debits, jc) &&
           sameAmount(credits, jc) && sameAmount(stock, jc);
  }
};

std::string runText(const RunId& id) {
  return runDateText(id) + " " + runTimeText(id) + " " + id.station;
}

class Reconcile : public Report {
 public:
  Reconcile()
      : jrn_(kJrnFile),
        trn_(kTrnFile),
        dist_(kDistFile),
        hist_(kHistFile),
        trnChains_(trn_, kJcTrnJob.size, 112),
        distChains_(dist_, kDistAccount.size, 112),
        histChains_(hist_, kItemLoc.size, 16) {}

  Refusal open(const ReportContext& ctx, const Selection& sel) override {
    sel_ = sel;
    struct File {
      RecFile& f;
      const char* what;
      std::string path;
    };
    for (File f : {File{jrn_, "the posting journal", ctx.path("IVJCJRNL")},
                   File{trn_, "the job-cost transactions", ctx.path("JCCURTRN")},
                   File{dist_, "the distribution lines", ctx.path("IVJCDIST")}})
      if (Status st = f.f.open(f.path); st != Status::Ok)
        return {cannotRead(ctx, f.what, f.path, statusNumber(st))};
    if (ctx.blk.IVHIST == "Y" && !ctx.slotFile(4).empty()) {
      if (Status st = hist_.open(ctx.slotFile(4)); st != Status::Ok)
        return {cannotRead(ctx, "the inventory history", ctx.slotFile(4), statusNumber(st))};
    }
    RecFile levels(kLevelFile);
    JobSegments seg;
    if (levels.open(ctx.path("JCONE")) == Status::Ok &&
        levels.find(Op::GetEqual, "R2") == Status::Ok)
      seg = readR2(levels.rec());
    applyWidthRule(seg.width);
    width_ = seg.width;
    return {};
  }

  bool run(ReportSink& out, const Progress& progress) override {
    std::string h(132, ' ');
    place(h, 1, "POSTING RUN"), place(h, kCountCol, "POSTED");
    place(h, kJcCol + 7, "JOB COST"), place(h, kDebitCol + 9, "DEBITS");
    place(h, kCreditCol + 8, "CREDITS"), place(h, kStockCol + 4, "STOCK VALUE");
    out.begin("POSTING RECONCILIATION", h,
              {"run_date", "run_time", "station", "posted", "journal_amount", "job_cost", "debits",
               "credits", "stock_value", "agrees"});
    out.line(hist_.isOpen() ? "STOCK VALUE FROM THE INVENTORY HISTORY"
                            : "STOCK VALUE FROM THE JOURNAL: NO INVENTORY HISTORY IS KEPT");
    size_t done = 0;
    bool any = false;
    for (Status st = jrn_.first(); st == Status::Ok && !out.failed(); st = jrn_.next()) {
      if (++done % 1000 == 0 && progress) progress(done, jrn_.records());
      const std::string& r = jrn_.rec();
      // An entry whose run record is gone still belongs to its run.
      const bool sameRun = inRun_ && r.compare(0, jrnfield::kSeq, runKey_) == 0;
      if (getI32(r, jrnfield::kSeq) == 0 || !sameRun) {
        any |= endRun(out);
        startRun(out, jrnfield::idOf(r));
        runKey_ = r.substr(0, jrnfield::kSeq);
        if (getI32(r, jrnfield::kSeq) == 0) continue;
      }
      // A run outside the dates is matched all the same, unseen, so that the runs after it
      // find their records.
      if (r[jrnfield::kState] == 'P') entry(out, r);
    }
    if (progress) progress(done, jrn_.records());
    any |= endRun(out);
    any |= leftovers(out);
    out.line("");
    out.line(any ? "*** SOME POSTING RUNS DO NOT AGREE" : "EVERY POSTING RUN AGREES");
    return any;
  }

 private:
  void startRun(ReportSink& out, const RunId& id) {
    run_ = id, inRun_ = true, ++runNo_;
    runs_.push_back(runText(id));
    tot_ = {};
    const std::string d = id.date.size() == 8 ? id.date.substr(4, 4) + id.date.substr(2, 2) : "";
    skipRun_ = !inDates(sel_, d);
    say(out, "");
    say(out, "POSTING RUN " + runText(id));
  }

  // A line of the run being read, unless it is outside the dates.
  void say(ReportSink& out, const std::string& text) {
    if (!skipRun_) out.line(text);
  }

  // The run's line with its four amounts; true when they disagree.
  bool endRun(ReportSink& out) {
    if (!inRun_) return false;
    inRun_ = false;
    if (skipRun_) return false;
    const bool ok = tot_.agrees();
    std::string t(132, ' ');
    place(t, 3, "TOTALS");
    place(t, kCountCol, FMTNUM(tot_.count, "######"));
    place(t, kJcCol, amountText(tot_.jc)), place(t, kDebitCol, amountText(tot_.debits));
    place(t, kCreditCol, amountText(tot_.credits)), place(t, kStockCol, amountText(tot_.stock));
    place(t, kStateCol, ok ? "AGREES" : "*** DOES NOT AGREE");
    out.detail(rtrim(t), [&] {
      return Cells{runDateText(run_),          runTimeText(run_),       run_.station,
                   std::to_string(tot_.count), csvNumber(tot_.journal), csvNumber(tot_.jc),
                   csvNumber(tot_.debits),     csvNumber(tot_.credits), csvNumber(tot_.stock),
                   ok ? "yes" : "no"};
    });
    if (!ok && tot_.flags == 0) {
      std::string j(132, ' ');
      place(j, 3, "*** THE JOURNAL'S ENTRIES COME TO " + trim(amountText(tot_.journal)));
      out.line(rtrim(j));
    }
    return !ok;
  }

  void flag(ReportSink& out, const std::string& what, const IvjcTxn& t) {
    ++tot_.flags;
    std::string l(132, ' ');
    place(l, 3, "*** " + what);
    place(l, 40, t.item), place(l, 59, t.loc), place(l, 65, recapDate(t.date));
    place(l, 75, rtrim(t.job)), place(l, 97, rtrim(t.desc));
    say(out, rtrim(l));
  }

  // A record the posting wrote that no journal entry accounts for.
  void orphan(ReportSink& out, const std::string& what, std::string_view rec, int tag) {
    std::string l(132, ' ');
    place(l, 3, "*** " + what);
    if (tag >= 0 && tag < static_cast<int>(runs_.size()))
      place(l, 60, "AMONG THE RECORDS OF RUN " + runs_[static_cast<size_t>(tag)]);
    out.line(rtrim(l));
    std::string r(132, ' ');
    place(r, 7, hexless(rec));
    out.line(rtrim(r));
  }

  // A record's text with its binary fields shown as dots.
  static std::string hexless(std::string_view rec) {
    std::string s(rec.substr(0, 120));
    for (char& c : s)
      if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') c = '.';
    return rtrim(s);
  }

  void entry(ReportSink& out, const std::string& rec) {
    JournalEntry e;
    e.amount = getF64(rec, jrnfield::kAmount);
    e.txn = rec.substr(jrnfield::kTxn, jrnfield::kTxnLen);
    const RunTotals before = tot_;
    transaction(out, e);
    if (!sel_.detail) return;
    const IvjcTxn t = readIvjc(e.txn);
    std::string l(132, ' ');
    place(l, 3, t.item), place(l, 22, rtrim(t.job).substr(0, 15));
    place(l, kJcCol, amountText(tot_.jc - before.jc));
    place(l, kDebitCol, amountText(tot_.debits - before.debits));
    place(l, kCreditCol, amountText(tot_.credits - before.credits));
    place(l, kStockCol, amountText(tot_.stock - before.stock));
    say(out, rtrim(l));
  }

  void transaction(ReportSink& out, const JournalEntry& e) {
    const IvjcTxn t = readIvjc(e.txn);
    const double units = textValue(t.units);
    ++tot_.count;
    tot_.journal += e.amount;
    const int tag = runNo_ - 1;
    // The job-cost record.
    std::string rec;
    const std::string& job = t.job;
    auto skippedTrn = [&](std::string_view r, int) {
      ++tot_.flags;
      if (!skipRun_) orphan(out, "JOB-COST RECORD WITH NO JOURNAL ENTRY", r, tag);
    };
    const bool jc = trnChains_.take(
        job,
        [&](std::string_view r) {
          return field(r, kJcTrnDate) == t.date && field(r, kJcTrnType) == t.type &&
                 field(r, kJcTrnDesc) == t.desc && field(r, kJcTrnSource) == "IVTRNS" &&
                 std::fabs(getF64(r, kJcTrnUnits) - units) < kSameUnits;
        },
        tag, skippedTrn, rec);
    if (!jc) {
      flag(out, "NO JOB-COST RECORD", t);
    } else {
      const double a = getF64(rec, kJcTrnAmount);
      tot_.jc += a;
      if (!sameAmount(a, e.amount))
        flag(out, "JOB COST " + trim(amountText(a)) + " NOT " + trim(amountText(e.amount)), t);
    }
    // The two distribution lines: credit account +amount, debit account -amount.
    const std::string ref = fmtJobKey(t.job, width_);
    const std::string_view item = trimmed(t.item);
    auto skippedDist = [&](std::string_view r, int) {
      ++tot_.flags;
      if (!skipRun_) orphan(out, "DISTRIBUTION LINE WITH NO JOURNAL ENTRY", r, tag);
    };
    for (int side = 0; side < 2; ++side) {
      const std::string account = side == 0 ? t.cracct : t.dbacct;
      const bool found = distChains_.take(
          account,
          [&](std::string_view r) {
            const std::string_view rr = trimmed(field(r, kDistRef));
            return field(r, kDistDate) == t.date && (rr == item || rr == trimmed(ref));
          },
          tag, skippedDist, rec);
      if (!found) {
        flag(out, side == 0 ? "NO CREDIT DISTRIBUTION LINE" : "NO DEBIT DISTRIBUTION LINE", t);
        continue;
      }
      const double a = getF64(rec, kDistAmount);
      if (side == 0) tot_.credits += a;
      if (side == 1) tot_.debits -= a;
      if (!sameAmount(side == 0 ? a : -a, e.amount))
        flag(out,
             std::string(side == 0 ? "CREDIT " : "DEBIT ") + trim(amountText(std::fabs(a))) +
                 " NOT " + trim(amountText(std::fabs(e.amount))),
             t);
    }
    // What left stock: the history records of the layers taken, units adding up to the issue.
    if (!hist_.isOpen()) {
      tot_.stock += e.amount;
      return;
    }
    double taken = 0, value = 0;
    const std::string itemLoc = getText(e.txn, kIvjcItem) + getText(e.txn, kIvjcLoc);
    bool any = false;
    for (;;) {
      const bool more = std::fabs(units) - std::fabs(taken) > kSameUnits;
      const bool got = histChains_.take(
          itemLoc,
          [&](std::string_view r) {
            if (field(r, kHistDate) != t.date) return false;
            // Past the issue's units only the layers of no units it left behind are its own.
            return more ? (e.amount != 0 || std::fabs(getF64(r, kHistUnits) - units) < kSameUnits)
                        : std::fabs(getF64(r, kHistUnits)) < kSameUnits && any;
          },
          tag, nullptr, rec, 1,
          [](std::string_view r) { return field(r, kHistSource) != "JCTRN"; });
      if (!got) break;
      any = true;
      taken += getF64(rec, kHistUnits);
      value += getF64(rec, kHistUnits) * getF64(rec, kHistCost);
    }
    tot_.stock += value;
    if (!sameAmount(value, e.amount) || (any && std::fabs(taken - units) > kSameUnits))
      flag(out, "STOCK VALUE " + trim(amountText(value)) + " NOT " + trim(amountText(e.amount)), t);
  }

  // Records no journal entry took; true when there are any.
  bool leftovers(ReportSink& out) {
    bool any = false;
    auto left = [&](const char* what) {
      return [&, what](std::string_view r, int tag) {
        if (!any) {
          out.line("");
          out.line("RECORDS OF THE POSTING THAT NO JOURNAL ENTRY ACCOUNTS FOR");
        }
        any = true;
        orphan(out, what, r, tag);
      };
    };
    trnChains_.rest(left("JOB-COST RECORD WITH NO JOURNAL ENTRY"));
    distChains_.rest(left("DISTRIBUTION LINE WITH NO JOURNAL ENTRY"));
    return any;
  }

  static std::string trim(const std::string& s) {
    const size_t at = s.find_first_not_of(' ');
    return at == std::string::npos ? "" : rtrim(s.substr(at));
  }

  RecFile jrn_, trn_, dist_, hist_;
  Chains trnChains_, distChains_, histChains_;
  Selection sel_;
  Arr1<int, 5> width_{};
  RunId run_;
  std::string runKey_;  // the run's date, time and station as the journal's key holds them
  bool inRun_ = false, skipRun_ = false;
  int runNo_ = 0;
  std::vector<std::string> runs_;  // the text of each run, for the records found at the end
  RunTotals tot_;
};

}  // namespace

std::unique_ptr<Report> makeReconcile() {
  return std::make_unique<Reconcile>();
}

}  // namespace orv
