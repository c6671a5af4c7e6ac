// Posting reconciliation: for every posting run of the journal, the transactions it posted, their
// job-cost amount, their distribution debits and credits and the inventory value that left stock
// (from the inventory history, or the journal where no history is kept). A run where these do
// not agree, a journal entry without its job-cost record or distribution lines, and records the
// posting wrote that no journal entry accounts for, are flagged with the transactions concerned.
//
// The journal is read once for the references its entries make to the other files; those are
// sorted by each file's key and matched walking each file once in its key order, and what the
// matching found is sorted back into the journal's order for the report's lines. The sorting is
// done in rooms of fixed size on temporary files, so that the memory does not grow with the
// records read.
#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include "base/bytes.h"
#include "base/number_mask.h"
#include "output/report_page.h"
#include "postdata/journal_records.h"
#include "postdata/postcalc.h"
#include "postdata/postrec.h"
#include "reports/recfile.h"
#include "reports/report.h"
#include "reports/spill.h"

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

// What the report keeps of each journal record for its lines: up to the end of the transaction.
constexpr size_t kEntryLen = jrnfield::kTxn + jrnfield::kTxnLen;

// The fixed records of the spills. A reference: the file's key, the entry's number in the
// journal (high byte first, so that the bytes sort as the number) and for the distribution
// its side, then the take's tag (its run) and what the record taken must hold.
namespace trnref {
constexpr size_t kOrd = 20, kKey = 24, kTag = 24, kDate = 28, kType = 34, kDesc = 35, kUnits = 65,
                 kLen = 73;
}
namespace distref {
constexpr size_t kOrd = 8, kSide = 12, kKey = 13, kTag = 13, kDate = 17, kItem = 23, kRef = 41,
                 kRefLen = 25, kLen = 66;
}
namespace histref {
constexpr size_t kOrd = 23, kKey = 27, kTag = 27, kDate = 31, kUnits = 37, kPriced = 45, kLen = 46;
}
// What a take found for an entry, by entry and slot (0 job cost, 1 credit, 2 debit, 3 stock).
namespace result {
constexpr size_t kKey = 5, kFound = 5, kA = 6, kB = 14, kC = 22, kLen = 30;
}
// A record passed over by a take, or never taken: the take's tag (or -1) and up to 120 bytes.
namespace passed {
constexpr size_t kKey = 5, kTag = 5, kRecLen = 9, kRec = 10, kMax = 120, kLen = kRec + kMax;
}
enum Slot : char { kJobCost = 0, kCredit = 1, kDebit = 2, kStock = 3 };

// Bytes of a field copied whole into a spill's record, which has room for them.
void put(std::string& rec, size_t at, std::string_view bytes) {
  std::copy(bytes.begin(), bytes.end(), rec.begin() + static_cast<std::ptrdiff_t>(at));
}
void putOrd(std::string& rec, size_t at, uint32_t ord) {
  for (int i = 3; i >= 0; --i, ord >>= 8)
    rec[at + static_cast<size_t>(i)] = static_cast<char>(ord & 0xff);
}
uint32_t getOrd(std::string_view rec, size_t at) {
  uint32_t ord = 0;
  for (size_t i = 0; i < 4; ++i) ord = ord << 8 | static_cast<unsigned char>(rec[at + i]);
  return ord;
}
// The key of a result or a record passed over: the entry and the slot.
std::string slotKey(uint32_t ord, Slot slot) {
  std::string k(5, '\0');
  putOrd(k, 0, ord);
  k[4] = slot;
  return k;
}

// The next records of one key of a file walked in key order, read as the takes need them: a
// window of at most `reach`, the oldest first.
class Window {
 public:
  // read: told of each record read.
  Window(RecFile& f, Status& st, size_t keyLen, size_t reach, std::function<void()> read)
      : f_(f), st_(st), keyLen_(keyLen), reach_(reach), slots_(reach), read_(std::move(read)) {}
  void start(std::string_view key) { key_.assign(key), head_ = count_ = 0; }
  size_t size() const { return count_; }
  std::string_view operator[](size_t i) const { return slots_[(head_ + i) % reach_]; }
  void pop() { head_ = (head_ + 1) % reach_, --count_; }
  // Reads records of the key until the window holds reach of them, or the key ends.
  void fill() {
    for (; count_ < reach_ && atKey(); st_ = f_.next(), read_())
      slots_[(head_ + count_++) % reach_] = f_.rec();
  }
  bool atKey() const { return st_ == Status::Ok && f_.rec().compare(0, keyLen_, key_) == 0; }

  // The first of the next reach records that same accepts, after those foreign accepts at the
  // front (none of the caller's, passed over): those before it go to skipped, it to rec.
  template <class Same, class Skipped, class Foreign>
  bool take(const Same& same, const Skipped& skipped, const Foreign& foreign, std::string& rec) {
    fill();
    while (count_ > 0 && foreign((*this)[0])) pop(), fill();
    for (size_t i = 0; i < count_; ++i) {
      if (!same((*this)[i])) continue;
      for (size_t n = 0; n < i; ++n) skipped((*this)[0]), pop();
      rec.assign((*this)[0]);
      pop();
      return true;
    }
    return false;
  }

 private:
  RecFile& f_;
  Status& st_;
  size_t keyLen_, reach_, head_ = 0, count_ = 0;
  std::vector<std::string> slots_;
  std::function<void()> read_;
  std::string key_;
};

class Reconcile : public Report {
 public:
  Reconcile() : jrn_(kJrnFile), trn_(kTrnFile), dist_(kDistFile), hist_(kHistFile) {}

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
    progress_ = &progress;
    total_ = jrn_.records() + trn_.records() + dist_.records() + hist_.records();
    match();
    if (const std::string why = failure(); !why.empty()) {
      out.fail(why);
      return false;
    }
    result_ = results_->next(), passedRec_ = passed_->next();
    bool any = false;
    uint32_t ord = 0;
    for (std::string_view r = entries_->next(); !r.empty() && !out.failed(); r = entries_->next()) {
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
      if (r[jrnfield::kState] == 'P') entry(out, r, ord++);
    }
    if (progress) progress(read_, total_);
    any |= endRun(out);
    any |= leftovers(out);
    if (const std::string why = failure(); !why.empty()) {
      out.fail(why);
      return false;
    }
    out.line("");
    out.line(any ? "*** SOME POSTING RUNS DO NOT AGREE" : "EVERY POSTING RUN AGREES");
    return any;
  }

 private:
  // A record read, for the progress line.
  void tick() {
    if (++read_ % 1000 == 0 && *progress_) (*progress_)(read_, total_);
  }

  // The journal read for its entries and their references, then each file walked once beside
  // those: what the takes found goes to results_ and passed_, what no take took to rest_.
  void match() {
    entries_ = std::make_unique<Spill>(kEntryLen, 0);
    auto trnRefs = std::make_unique<Spill>(trnref::kLen, trnref::kKey);
    auto distRefs = std::make_unique<Spill>(distref::kLen, distref::kKey);
    auto histRefs = std::make_unique<Spill>(histref::kLen, histref::kKey);
    results_ = std::make_unique<Spill>(result::kLen, result::kKey);
    passed_ = std::make_unique<Spill>(passed::kLen, passed::kKey);
    for (auto& r : rest_) r = std::make_unique<Spill>(passed::kLen, 0);
    std::string runKey, ref;
    bool inRun = false;
    int runNo = 0;
    uint32_t ord = 0;
    for (Status st = jrn_.first(); st == Status::Ok; st = jrn_.next()) {
      tick();
      const std::string& r = jrn_.rec();
      entries_->add(std::string_view(r).substr(0, kEntryLen));
      // The runs as the report's lines count them, for the tags of the takes.
      if (getI32(r, jrnfield::kSeq) == 0 || !inRun || r.compare(0, jrnfield::kSeq, runKey) != 0) {
        inRun = true, ++runNo;
        runKey = r.substr(0, jrnfield::kSeq);
        if (getI32(r, jrnfield::kSeq) == 0) continue;
      }
      if (r[jrnfield::kState] != 'P') continue;
      const std::string_view txn = std::string_view(r).substr(jrnfield::kTxn, jrnfield::kTxnLen);
      const int tag = runNo - 1;
      const double units = textValue(field(txn, kIvjcUnits));
      ref.assign(trnref::kLen, ' ');
      put(ref, 0, field(txn, kIvjcJob));
      putOrd(ref, trnref::kOrd, ord);
      putI32(ref, trnref::kTag, tag);
      put(ref, trnref::kDate, field(txn, kIvjcDate));
      put(ref, trnref::kType, field(txn, kIvjcType));
      put(ref, trnref::kDesc, field(txn, kIvjcDesc));
      putF64(ref, trnref::kUnits, units);
      trnRefs->add(ref);
      const std::string jobRef = fmtJobKey(field(txn, kIvjcJob), width_);
      for (Slot side : {kCredit, kDebit}) {
        ref.assign(distref::kLen, ' ');
        put(ref, 0, field(txn, side == kCredit ? kIvjcCredit : kIvjcDebit));
        putOrd(ref, distref::kOrd, ord);
        ref[distref::kSide] = side;
        putI32(ref, distref::kTag, tag);
        put(ref, distref::kDate, field(txn, kIvjcDate));
        put(ref, distref::kItem, field(txn, kIvjcItem));
        put(ref, distref::kRef, jobRef);
        distRefs->add(ref);
      }
      if (hist_.isOpen()) {
        ref.assign(histref::kLen, ' ');
        put(ref, 0, field(txn, kIvjcItem));
        put(ref, kIvjcItem.size, field(txn, kIvjcLoc));
        putOrd(ref, histref::kOrd, ord);
        putI32(ref, histref::kTag, tag);
        put(ref, histref::kDate, field(txn, kIvjcDate));
        putF64(ref, histref::kUnits, units);
        ref[histref::kPriced] = getF64(r, jrnfield::kAmount) != 0 ? 'Y' : 'N';
        histRefs->add(ref);
      }
      ++ord;
    }
    for (Spill* s : {entries_.get(), trnRefs.get(), distRefs.get(), histRefs.get()}) s->finish();
    walkTrn(*trnRefs);
    trnRefs.reset();
    walkDist(*distRefs);
    distRefs.reset();
    if (hist_.isOpen()) walkHist(*histRefs);
    histRefs.reset();
    for (Spill* s : {results_.get(), passed_.get(), rest_[0].get(), rest_[1].get(), rest_[2].get(),
                     rest_[3].get()})
      s->finish();
  }

  // What failed of the temporary files, or empty.
  std::string failure() const {
    for (const Spill* s : {entries_.get(), results_.get(), passed_.get(), rest_[0].get(),
                           rest_[1].get(), rest_[2].get(), rest_[3].get()})
      if (s && !s->error().empty()) return s->error();
    return walkError_;
  }

  // A file walked once in key order beside its references sorted the same way: each key's
  // references take from its records in the journal's order (take(ref, window): true when it
  // took one), and the records no take took go to left(rec, the tag at tagAt of the last
  // reference that took one, or -1; whether the key was asked for at all).
  template <class Take, class Left>
  void walk(RecFile& f, Spill& refs, size_t keyLen, size_t tagAt, size_t reach, const Take& take,
            const Left& left) {
    Status st = f.first();
    Window w(f, st, keyLen, reach, [this] { tick(); });
    std::string_view ref = refs.next();
    std::string key;
    while (st == Status::Ok || !ref.empty()) {
      if (st == Status::Ok) key.assign(f.rec(), 0, keyLen);
      if (!ref.empty() && (st != Status::Ok || ref.compare(0, keyLen, key) < 0))
        key.assign(ref.substr(0, keyLen));
      w.start(key);
      int tag = -1;
      bool asked = false;
      for (; !ref.empty() && ref.compare(0, keyLen, key) == 0; ref = refs.next()) {
        asked = true;
        if (take(ref, w)) tag = getI32(ref, tagAt);
      }
      for (w.fill(); w.size() > 0; w.fill())
        for (; w.size() > 0; w.pop()) left(w[0], asked ? tag : -1, asked);
    }
    if (!refs.error().empty() && walkError_.empty()) walkError_ = refs.error();
  }

  void addPassed(Spill& to, std::string_view key, int tag, std::string_view rec) {
    std::string& p = spare_;
    p.assign(passed::kLen, '\0');
    put(p, 0, key);
    putI32(p, passed::kTag, tag);
    rec = rec.substr(0, passed::kMax);
    p[passed::kRecLen] = static_cast<char>(rec.size());
    put(p, passed::kRec, rec);
    to.add(p);
  }
  void addResult(uint32_t ord, Slot slot, bool found, double a, double b = 0, double c = 0) {
    std::string& r = spare_;
    r.assign(result::kLen, '\0');
    putOrd(r, 0, ord);
    r[4] = slot;
    r[result::kFound] = found ? 'Y' : 'N';
    putF64(r, result::kA, a), putF64(r, result::kB, b), putF64(r, result::kC, c);
    results_->add(r);
  }

  // Each entry's job-cost record: the next of its job with its date, type, description and
  // units, among the next few not taken; those passed over are flagged at the entry.
  void walkTrn(Spill& refs) {
    std::string rec;
    auto take = [&](std::string_view ref, Window& w) {
      const uint32_t ord = getOrd(ref, trnref::kOrd);
      const int tag = getI32(ref, trnref::kTag);
      const std::string_view date = ref.substr(trnref::kDate, 6),
                             type = ref.substr(trnref::kType, 1),
                             desc = ref.substr(trnref::kDesc, 30);
      const double units = getF64(ref, trnref::kUnits);
      const bool jc = w.take(
          [&](std::string_view r) {
            return field(r, kJcTrnDate) == date && field(r, kJcTrnType) == type &&
                   field(r, kJcTrnDesc) == desc && field(r, kJcTrnSource) == "IVTRNS" &&
                   std::fabs(getF64(r, kJcTrnUnits) - units) < kSameUnits;
          },
          [&](std::string_view r) { addPassed(*passed_, slotKey(ord, kJobCost), tag, r); },
          [](std::string_view) { return false; }, rec);
      addResult(ord, kJobCost, jc, jc ? getF64(rec, kJcTrnAmount) : 0);
      return jc;
    };
    walk(trn_, refs, kJcTrnJob.size, trnref::kTag, kReach, take,
         [&](std::string_view r, int tag, bool asked) {
           addPassed(*rest_[asked ? 0 : 1], "", tag, r);
         });
  }

  // Each entry's two distribution lines: credit account +amount, debit account -amount, of its
  // date and with its item or job as the reference.
  void walkDist(Spill& refs) {
    std::string rec;
    auto take = [&](std::string_view ref, Window& w) {
      const uint32_t ord = getOrd(ref, distref::kOrd);
      const Slot side = static_cast<Slot>(ref[distref::kSide]);
      const int tag = getI32(ref, distref::kTag);
      const std::string_view date = ref.substr(distref::kDate, 6),
                             item = trimmed(ref.substr(distref::kItem, 18)),
                             jobRef = trimmed(ref.substr(distref::kRef, distref::kRefLen));
      const bool found = w.take(
          [&](std::string_view r) {
            const std::string_view rr = trimmed(field(r, kDistRef));
            return field(r, kDistDate) == date && (rr == item || rr == jobRef);
          },
          [&](std::string_view r) { addPassed(*passed_, slotKey(ord, side), tag, r); },
          [](std::string_view) { return false; }, rec);
      addResult(ord, side, found, found ? getF64(rec, kDistAmount) : 0);
      return found;
    };
    walk(dist_, refs, kDistAccount.size, distref::kTag, kReach, take,
         [&](std::string_view r, int tag, bool asked) {
           addPassed(*rest_[asked ? 2 : 3], "", tag, r);
         });
  }

  // What left stock for each entry: the history records of the layers taken, one after the
  // other at its item and location, units adding up to the issue.
  void walkHist(Spill& refs) {
    std::string rec;
    auto take = [&](std::string_view ref, Window& w) {
      const std::string_view date = ref.substr(histref::kDate, 6);
      const double units = getF64(ref, histref::kUnits);
      const bool priced = ref[histref::kPriced] == 'Y';
      double taken = 0, value = 0;
      bool any = false;
      for (;;) {
        const bool more = std::fabs(units) - std::fabs(taken) > kSameUnits;
        const bool got = w.take(
            [&](std::string_view r) {
              if (field(r, kHistDate) != date) return false;
              // Past the issue's units only the layers of no units it left behind are its own.
              return more ? (priced || std::fabs(getF64(r, kHistUnits) - units) < kSameUnits)
                          : std::fabs(getF64(r, kHistUnits)) < kSameUnits && any;
            },
            [](std::string_view) {},
            [](std::string_view r) { return field(r, kHistSource) != "JCTRN"; }, rec);
        if (!got) break;
        any = true;
        taken += getF64(rec, kHistUnits);
        value += getF64(rec, kHistUnits) * getF64(rec, kHistCost);
      }
      addResult(getOrd(ref, histref::kOrd), kStock, any, taken, value);
      return any;
    };
    walk(hist_, refs, kItemLoc.size, histref::kTag, 1, take, [](std::string_view, int, bool) {});
  }

  // The result of slot of entry ord, from the results in the journal's order.
  struct Found {
    bool found = false;
    double a = 0, b = 0, c = 0;
  };
  Found resultOf(uint32_t ord, Slot slot) {
    const std::string key = slotKey(ord, slot);
    while (!result_.empty() && result_.compare(0, result::kKey, key) < 0)
      result_ = results_->next();
    if (result_.empty() || result_.compare(0, result::kKey, key) != 0) return {};
    Found f{result_[result::kFound] == 'Y', getF64(result_, result::kA),
            getF64(result_, result::kB), getF64(result_, result::kC)};
    result_ = results_->next();
    return f;
  }
  // The records the take of slot of entry ord passed over, flagged.
  void passedOver(ReportSink& out, uint32_t ord, Slot slot, const char* what) {
    const std::string key = slotKey(ord, slot);
    while (!passedRec_.empty() && passedRec_.compare(0, passed::kKey, key) < 0)
      passedRec_ = passed_->next();
    for (; !passedRec_.empty() && passedRec_.compare(0, passed::kKey, key) == 0;
         passedRec_ = passed_->next()) {
      ++tot_.flags;
      if (!skipRun_) orphan(out, what, passedText(passedRec_), getI32(passedRec_, passed::kTag));
    }
  }
  static std::string_view passedText(std::string_view p) {
    return p.substr(passed::kRec, static_cast<unsigned char>(p[passed::kRecLen]));
  }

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

  // A flag on an entry, with its transaction (an "IVJC" record).
  void flag(ReportSink& out, const std::string& what, std::string_view txn) {
    ++tot_.flags;
    std::string l(132, ' ');
    place(l, 3, "*** " + what);
    place(l, 40, field(txn, kIvjcItem)), place(l, 59, field(txn, kIvjcLoc));
    place(l, 65, recapDate(field(txn, kIvjcDate)));
    place(l, 75, rtrimView(field(txn, kIvjcJob))), place(l, 97, rtrimView(field(txn, kIvjcDesc)));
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

  void entry(ReportSink& out, std::string_view rec, uint32_t ord) {
    JournalEntry e;
    e.amount = getF64(rec, jrnfield::kAmount);
    e.txn = rec.substr(jrnfield::kTxn, jrnfield::kTxnLen);
    const RunTotals before = tot_;
    transaction(out, e, ord);
    if (!sel_.detail) return;
    std::string l(132, ' ');
    place(l, 3, field(e.txn, kIvjcItem));
    place(l, 22, rtrimView(field(e.txn, kIvjcJob)).substr(0, 15));
    place(l, kJcCol, amountText(tot_.jc - before.jc));
    place(l, kDebitCol, amountText(tot_.debits - before.debits));
    place(l, kCreditCol, amountText(tot_.credits - before.credits));
    place(l, kStockCol, amountText(tot_.stock - before.stock));
    say(out, rtrim(l));
  }

  void transaction(ReportSink& out, const JournalEntry& e, uint32_t ord) {
    const std::string_view t = e.txn;
    ++tot_.count;
    tot_.journal += e.amount;
    // The job-cost record.
    passedOver(out, ord, kJobCost, "JOB-COST RECORD WITH NO JOURNAL ENTRY");
    if (const Found jc = resultOf(ord, kJobCost); !jc.found) {
      flag(out, "NO JOB-COST RECORD", t);
    } else {
      tot_.jc += jc.a;
      if (!sameAmount(jc.a, e.amount))
        flag(out, "JOB COST " + trim(amountText(jc.a)) + " NOT " + trim(amountText(e.amount)), t);
    }
    // The two distribution lines.
    for (Slot side : {kCredit, kDebit}) {
      passedOver(out, ord, side, "DISTRIBUTION LINE WITH NO JOURNAL ENTRY");
      const Found d = resultOf(ord, side);
      if (!d.found) {
        flag(out, side == kCredit ? "NO CREDIT DISTRIBUTION LINE" : "NO DEBIT DISTRIBUTION LINE",
             t);
        continue;
      }
      const double a = d.a;
      if (side == kCredit) tot_.credits += a;
      if (side == kDebit) tot_.debits -= a;
      if (!sameAmount(side == kCredit ? a : -a, e.amount))
        flag(out,
             std::string(side == kCredit ? "CREDIT " : "DEBIT ") + trim(amountText(std::fabs(a))) +
                 " NOT " + trim(amountText(std::fabs(e.amount))),
             t);
    }
    // What left stock.
    if (!hist_.isOpen()) {
      tot_.stock += e.amount;
      return;
    }
    const Found s = resultOf(ord, kStock);
    const double units = textValue(field(t, kIvjcUnits));
    const double taken = s.a, value = s.b;
    tot_.stock += value;
    if (!sameAmount(value, e.amount) || (s.found && std::fabs(taken - units) > kSameUnits))
      flag(out, "STOCK VALUE " + trim(amountText(value)) + " NOT " + trim(amountText(e.amount)), t);
  }

  // Records no journal entry took; true when there are any.
  bool leftovers(ReportSink& out) {
    bool any = false;
    const char* what[] = {
        "JOB-COST RECORD WITH NO JOURNAL ENTRY", "JOB-COST RECORD WITH NO JOURNAL ENTRY",
        "DISTRIBUTION LINE WITH NO JOURNAL ENTRY", "DISTRIBUTION LINE WITH NO JOURNAL ENTRY"};
    for (size_t i = 0; i < rest_.size(); ++i)
      for (std::string_view p = rest_[i]->next(); !p.empty(); p = rest_[i]->next()) {
        if (!any) {
          out.line("");
          out.line("RECORDS OF THE POSTING THAT NO JOURNAL ENTRY ACCOUNTS FOR");
        }
        any = true;
        orphan(out, what[i], passedText(p), getI32(p, passed::kTag));
      }
    return any;
  }

  static std::string trim(const std::string& s) {
    const size_t at = s.find_first_not_of(' ');
    return at == std::string::npos ? "" : rtrim(s.substr(at));
  }

  // Records of a key a take looks at past the last one taken: a few out of their order are
  // still found, and those it passes over are flagged.
  static constexpr size_t kReach = 32;

  RecFile jrn_, trn_, dist_, hist_;
  Selection sel_;
  Arr1<int, 5> width_{};
  RunId run_;
  std::string runKey_;  // the run's date, time and station as the journal's key holds them
  bool inRun_ = false, skipRun_ = false;
  int runNo_ = 0;
  std::vector<std::string> runs_;  // the text of each run, for the records found at the end
  RunTotals tot_;
  // The journal's records as the report reads them, what each take found and passed over
  // (by entry), and the records no take took (job cost asked for and not, distribution).
  std::unique_ptr<Spill> entries_, results_, passed_;
  std::array<std::unique_ptr<Spill>, 4> rest_;
  std::string_view result_, passedRec_;  // the next of each, read
  std::string walkError_;
  std::string spare_;  // the room of a spill's record being made
  const Progress* progress_ = nullptr;
  size_t read_ = 0, total_ = 0;
};

}  // namespace

std::unique_ptr<Report> makeReconcile() {
  return std::make_unique<Reconcile>();
}

}  // namespace orv
