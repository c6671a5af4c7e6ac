#include "posting/postrun.h"

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "posting/journal.h"
#include "posting/postcalc.h"
#include "posting/postfile.h"
#include "posting/recap.h"
#include "posting/recapout.h"
#include "recman/btrv.h"
#include "runtime/bytes.h"
#include "runtime/display.h"
#include "runtime/dospath.h"
#include "runtime/system.h"
#include "runtime/terminal.h"

namespace orv {
namespace {

constexpr int kLoc = 2, kLayers = 3, kHist = 4, kUsage = 5, kControl = 10, kJcOne = 16, kIvjc = 17,
              kJcTrn = 18, kDist = 19;

// A status handed back by a write refuses the transaction under way.
void refuseOn(Status stat, int slot, OpCode op) {
  if (stat != Status::Ok) throw Interrupted{Interrupted::Refused, slot, op, stat};
}

// The cost layers of one item-location in slot 3.
class SlotLayers : public LayerFile {
 public:
  SlotLayers(PostFiles& pf, std::string itemLoc) : pf_(pf), itemLoc_(std::move(itemLoc)) {}
  std::optional<Layer> find(bool lifo) override {
    key_ = itemLoc_ + (lifo ? "999999" : "      ");
    Status stat = pf_.BTCALL(
        kLayers, withLock(lifo ? Op::GetLessOrEqual : Op::GetGreaterOrEqual, Lock::SingleNoWait),
        key_, 0);
    const std::string& r = pf_.blk().SLOTREC[kLayers];
    if (stat != Status::Ok || r.compare(0, 23, itemLoc_) != 0) return std::nullopt;
    return readLayer(r);
  }
  void remove() override { write(Op::Delete); }
  void rewrite(double qty) override {
    putF64(pf_.blk().SLOTREC[kLayers], kLayerQty, qty);
    write(Op::Update);
  }

 private:
  void write(Op op) { refuseOn(pf_.BTCALL(kLayers, op, key_, 0), kLayers, op); }
  PostFiles& pf_;
  std::string itemLoc_, key_;
};

// Detail lines of a recap file, in order.
std::vector<std::string> detailLinesOf(const std::string& dosPath) {
  std::vector<std::string> out;
  auto host = hostPath(dosPath);
  if (!host) return out;
  std::ifstream in(*host, std::ios::binary);
  std::string l;
  while (std::getline(in, l)) {
    if (l.empty() || l.back() != '\r') continue;  // a line cut off by the end of the run
    l.pop_back();
    if (l.size() == 132 && l[117] == '-' && l[127] == '-') out.push_back(l);
  }
  return out;
}

class Run {
 public:
  Run(PostBlock& blk, PostUi& ui, const CfgPeek& peek)
      : blk_(blk),
        ui_(ui),
        pf_(blk, ui, peek),
        jrn_(pf_),
        recap_(
            blk, [this](std::string_view s) { buf_ += s; }, [&ui] { ui.pageStatus(); }, "") {}

  std::string run();

 private:
  void prepare();
  void finishEarlierRuns();
  void post();
  bool postGroup();
  void recover(std::vector<int32_t>& done, Interrupted& why);
  void settle(const Interrupted& why);
  Status nextPending(bool first, std::string& key);
  void postOne();
  void history(const IvjcTxn& t, double units, double cost);
  void insert(int F, std::string rec);
  void beginGroup();
  void markListed();
  void list();
  void emit(int seq);
  void boundary(int listed);
  std::string endRun();

  PostBlock& blk_;
  PostUi& ui_;
  PostFiles pf_;
  Journal jrn_;
  Recap recap_;
  std::string buf_;  // recap text not yet written to the output
  std::optional<RecapOutput> out_;
  char ref_ = 'J';
  Arr1<int, 5> width_{};
  JournalRun run_;
  bool begun_ = false;               // the run has its journal record
  int seq_ = 0;                      // entries committed
  int marked_ = 0;                   // entries listed as the journal has it
  int markedNow_ = 0;                // ... once the transaction under way commits
  std::vector<JournalEntry> group_;  // entries of the transaction under way
  JournalEntry current_;             // the transaction being posted
  int32_t currentPos_ = 0;           // its place in "IVJC"
  std::set<int32_t> refused_;        // places of the transactions refused in this run
  bool aborted_ = false, stopped_ = false;
  bool gaveUp_ = false;  // the user gave up on a failed write
};

std::string Run::run() {
  try {
    for (int F = 1; F < kSlots; ++F)
      if (blk_.SLOTMODE[F] > 1) REATTACH(F, blk_.SLOTMODE[F]);
    for (int F = 1; F < kSlots; ++F)
      if (blk_.SLOTMODE[F] == 1 && !blk_.SLOTPATH[F].empty()) pf_.REOPEN(F);
    prepare();
    post();
  } catch (const EndRun&) {
  } catch (const TerminalUnusable&) {
    stopped_ = true;
  } catch (const LeaveRequested&) {  // Esc at the notice of a too small terminal
    if (pf_.inTransaction()) pf_.ROLLBACK();
  } catch (const ServerGone&) {
    if (out_ && out_->channel) out_->channel->close();
    return "";
  } catch (const std::exception& e) {
    if (pf_.inTransaction()) pf_.ROLLBACK();
    ui_.runError(e.what());
  }
  return endRun();
}

void Run::prepare() {
  std::string key = "JC";
  Status stat = pf_.BTCALL(kControl, Op::GetEqual, key, 0);
  ref_ = stat == Status::Ok ? controlRefOption(blk_.SLOTREC[kControl]) : 'J';

  const std::pair<int, const char*> files[] = {
      {kIvjc, "IVJC"}, {kJcTrn, "JCCURTRN"}, {kDist, "IVJCDIST"}, {kJcOne, "JCONE"}};
  for (auto [F, name] : files) {
    blk_.SLOTNAME[F] = name;
    blk_.SLOTMODE[F] = -1;
    pf_.OPENSLOT(F);
  }
  jrn_.open();

  key = "R2";
  JobSegments seg;
  if (pf_.BTCALL(kJcOne, Op::GetEqual, key, 0) == Status::Ok)
    seg = readR2(blk_.SLOTREC[kJcOne]);
  else
    seg.name.fill(std::string(10, ' '));
  applyWidthRule(seg.width);
  width_ = seg.width;
  pf_.CLOSESLOT(kJcOne);
  recap_.heading = recapHeading(seg);

  finishEarlierRuns();

  key.assign(30, ' ');
  if (pf_.BTCALL(kIvjc, withLock(Op::GetFirst, Lock::SingleNoWait), key, 0) != Status::Ok) {
    ui_.noTransactions();
    throw EndRun{};
  }
  // Other stations may post while this user chooses the output.
  (void)pf_.BTCALL(kIvjc, Op::Unlock, key, 0);

  out_ = ui_.chooseOutput(blk_);
  if (!out_) throw EndRun{};
  recap_.DEVICE = out_->DEVICE, recap_.LPP = out_->LPP, recap_.PGLEN = out_->PGLEN;

  auto [date, time] = ui_.now();
  run_.id = {date, time, STATION()};
  run_.heading = recap_.heading;
  run_.device = out_->DEVICE, run_.output = out_->name;
  jrn_.begin(run_);
  begun_ = true;
  recap_.today = runDateText(run_.id);
  recap_.RECAPHDR();
  emit(0);
  ui_.processing();
}

// Runs that ended with lines missing from their recap: said, and offered before posting goes on.
void Run::finishEarlierRuns() {
  for (JournalRun& r : jrn_.unfinished()) {
    if (r.device >= 2 && r.listed < r.count) {
      // What reached a file is in the file, also the lines written after the last mark.
      std::vector<std::string> lines = detailLinesOf(r.output);
      std::vector<JournalEntry> entries = jrn_.entries(r.id);
      size_t m = 0;
      while (m < lines.size() && m < entries.size() && lines[m] == entries[m].line) ++m;
      if (m > 0 && entries[m - 1].seq > r.listed) r.listed = entries[m - 1].seq;
    }
    if (r.count == 0) {
      // A run that has just begun is not locked yet; one that ended empty long ago goes.
      auto [date, time] = ui_.now();
      if (r.id.date + r.id.time < stampBefore(date, time, 60)) jrn_.drop(r.id);
      continue;
    }
    if (r.listed < r.count &&
        ui_.unlisted(r.count - r.listed, runDateText(r.id), runTimeText(r.id), r.id.station) &&
        printJournalRun(blk_, ui_, jrn_, r, r.listed, std::string(kRecapTitle) + " (CONTINUED)"))
      r.listed = r.count;
    r.complete = r.listed >= r.count;
    jrn_.mark(r);
  }
  jrn_.release();
}

void Run::post() {
  for (bool more = true; more;) {
    more = postGroup();
    if (aborted_) {
      if (recap_.DEVICE != 2) recap_.PAGEEND();
      emit(0);
      return;
    }
  }
  recap_.RECAPEND();
  emit(0);
}

// The next pending transaction not refused in this run, locked; its status.
Status Run::nextPending(bool first, std::string& key) {
  Status stat = first ? pf_.BTCALL(kIvjc, withLock(Op::GetFirst, Lock::SingleNoWait), key, 0)
                      : pf_.BTTRY(kIvjc, withLock(Op::GetNext, Lock::SingleNoWait), key, 0);
  while (stat == Status::Ok) {
    std::string rec = blk_.SLOTREC[kIvjc];
    std::string k(30, ' ');
    (void)pf_.BTCALL(kIvjc, Op::GetPosition, k, 0);
    currentPos_ = getI32(blk_.SLOTREC[kIvjc], 0);
    blk_.SLOTREC[kIvjc] = rec;
    if (!refused_.count(currentPos_)) break;
    stat = pf_.BTTRY(kIvjc, withLock(Op::GetNext, Lock::SingleNoWait), key, 0);
  }
  return stat;
}

// One commit's worth of transactions, listed once committed; false when "IVJC" has no more.
bool Run::postGroup() {
  using Clock = std::chrono::steady_clock;
  beginGroup();
  auto start = Clock::now();
  group_.clear();
  std::vector<int32_t> done;  // places of the transactions posted in this group
  std::optional<Interrupted> why;
  bool more = true;
  try {
    for (int n = 0;; ++n) {
      std::string key(30, ' ');
      Status stat = nextPending(n == 0, key);
      // A locked next transaction is waited for in a group of its own, so that what this group
      // posted is committed before anybody is asked.
      if (n > 0 && (stat == Status::RecordLocked || stat == Status::FileLocked)) break;
      if (stat != Status::Ok) {
        more = false;
        break;
      }
      postOne();
      done.push_back(currentPos_);
      if (n + 1 >= kGroupMax || Clock::now() - start >= std::chrono::milliseconds(kGroupMillis))
        break;
    }
  } catch (const Interrupted& i) {
    why = i;
  }
  if (why) recover(done, *why);
  if (pf_.inTransaction()) {
    pf_.COMMIT();
    marked_ = markedNow_;
  }
  const int n = static_cast<int>(group_.size());
  seq_ += n;
  list();
  if (why) settle(*why);
  boundary(n);
  return more || why;
}

// The transaction under way is rolled back by rolling back the group and posting its finished
// transactions again, which may stop at one of them in turn. A refused transaction gets its
// journal entry in the same commit.
void Run::recover(std::vector<int32_t>& done, Interrupted& why) {
  JournalEntry refused = current_;
  int32_t refusedPos = currentPos_;
  for (;;) {
    pf_.ROLLBACK();
    group_.clear();
    if (done.empty() && why.why != Interrupted::Refused) return;
    beginGroup();
    size_t i = 0;
    try {
      for (; i < done.size(); ++i) {
        std::string key(30, ' ');
        std::string& rec = blk_.SLOTREC[kIvjc];
        rec.assign(static_cast<size_t>(blk_.SLOTLEN[kIvjc]), ' ');
        putI32(rec, 0, done[i]);
        // Gone meanwhile: another station has posted it.
        if (pf_.BTTRY(kIvjc, withLock(Op::GetDirect, Lock::SingleNoWait), key, 0) != Status::Ok)
          continue;
        currentPos_ = done[i];
        postOne();
      }
      if (why.why == Interrupted::Refused) {
        refused.seq = seq_ + static_cast<int>(group_.size()) + 1;
        refused.posted = false, refused.status = statusNumber(why.status), refused.amount = 0;
        jrn_.add(run_.id, refused);
        group_.push_back(refused);
        refused_.insert(refusedPos);
      }
      return;
    } catch (const Interrupted& again) {
      why = again;
      refused = current_, refusedPos = currentPos_;
      done.resize(i);
    }
  }
}

// A group's transaction begins with the lines listed since the last one marked in the journal:
// the lines of a group reach the output after its commit, so the next commit records them.
void Run::beginGroup() {
  pf_.BEGIN();
  markedNow_ = marked_;
  if (run_.listed == marked_) return;
  jrn_.mark(run_);
  markedNow_ = run_.listed;
}

// Before anything waits for the user: the journal knows every line listed so far.
void Run::markListed() {
  if (run_.listed == marked_) return;
  jrn_.mark(run_);
  marked_ = run_.listed;
}

// What stopped the group, now that its finished transactions are committed and listed.
void Run::settle(const Interrupted& why) {
  markListed();
  if (why.why == Interrupted::Locked && !ui_.lockActive()) throw EndRun{};
  // The transaction is posted afresh in the next group, from the records as they are now.
  if (why.why == Interrupted::Conflict) ui_.updateConflict();
}

// Between groups: a stop asked for or a lost terminal ends the run. Esc, looked for once for
// each transaction listed, asks about the abort.
void Run::boundary(int listed) {
  if (ui_.stopping()) {
    stopped_ = true;
    throw EndRun{};
  }
  for (int i = 0; i < listed && !aborted_; ++i) {
    if (!ui_.escPending()) continue;
    markListed();
    aborted_ = ui_.confirmAbort();
  }
}

void Run::postOne() {
  std::string key(30, ' ');
  std::string rec = blk_.SLOTREC[kIvjc];
  IvjcTxn t = readIvjc(rec);
  std::string j = fmtJobKey(t.job, width_);
  current_ = {seq_ + static_cast<int>(group_.size()) + 1, true, 0, 0, rec, recapDetail(t, j)};
  refuseOn(pf_.BTCALL(kIvjc, Op::Delete, key, 0), kIvjc, Op::Delete);
  ui_.showItem(t.item);

  const double q = textValue(t.units);
  double amt = 0;
  std::string itemLoc = t.item + t.loc;
  key = itemLoc;
  if (pf_.BTCALL(kLoc, withLock(Op::GetEqual, Lock::SingleNoWait), key, 0) == Status::Ok) {
    std::string& loc = blk_.SLOTREC[kLoc];
    putF64(loc, kLocOnHand, RND2(getF64(loc, kLocOnHand) - q));
    refuseOn(pf_.BTCALL(kLoc, Op::Update, key, 0), kLoc, Op::Update);
    double u = getF64(loc, kLocCost);
    if (blk_.COSTMETH == "L" || blk_.COSTMETH == "F") {
      SlotLayers layers(pf_, itemLoc);
      amt = costLayers(blk_.COSTMETH == "L", q, u, layers,
                       [&](double units, double cost) { history(t, units, cost); });
    } else {
      history(t, q, u);
      amt = u * q;
    }
    if (blk_.IVUSAGE == "Y") {
      key = itemLoc;
      bool found =
          pf_.BTCALL(kUsage, withLock(Op::GetEqual, Lock::SingleNoWait), key, 0) == Status::Ok;
      std::optional<std::string> old;
      if (found) old = blk_.SLOTREC[kUsage];
      blk_.SLOTREC[kUsage] =
          usageRecord(old, itemLoc, t.date, q, amt, static_cast<size_t>(blk_.SLOTLEN[kUsage]));
      Op op = found ? Op::Update : Op::Insert;
      refuseOn(pf_.BTCALL(kUsage, op, key, 0), kUsage, op);
    }
  }

  insert(kJcTrn, jcTrnRecord(t, q, amt, static_cast<size_t>(blk_.SLOTLEN[kJcTrn])));
  std::string ref = ref_ == 'I' ? t.item : j;
  size_t dl = static_cast<size_t>(blk_.SLOTLEN[kDist]);
  insert(kDist, distRecord(t.cracct, t.date, ref, amt, dl));
  insert(kDist, distRecord(t.dbacct, t.date, ref, -amt, dl));
  current_.amount = amt;
  jrn_.add(run_.id, current_);
  group_.push_back(current_);
}

void Run::history(const IvjcTxn& t, double units, double cost) {
  if (blk_.IVHIST != "Y") return;
  insert(kHist,
         histRecord(t.item, t.loc, t.date, units, cost, static_cast<size_t>(blk_.SLOTLEN[kHist])));
}

void Run::insert(int F, std::string rec) {
  blk_.SLOTREC[F] = std::move(rec);
  std::string key(30, ' ');
  refuseOn(pf_.BTCALL(F, Op::Insert, key, 0), F, Op::Insert);
}

// The committed group's lines to the output, each one counted as listed once it is there.
void Run::list() {
  if (group_.empty()) return;
  for (const JournalEntry& e : group_) {
    recap_.RECAPENTRY(e);
    emit(e.seq);
  }
  group_.clear();
}

// Writes what the recap holds; seq: the entry whose line it ends with (0: none).
void Run::emit(int seq) {
  size_t written = 0;
  bool ok = writeRecap(ui_, *out_, buf_, written);
  if (!ok) {
    buf_.clear();
    gaveUp_ = true;
    throw EndRun{};
  }
  buf_.clear();
  if (seq) run_.listed = seq;
}

std::string Run::endRun() {
  std::string next = blk_.PROGDIR + "MENU", msg = "RETURNING TO MENU";
  if (out_ && out_->DEVICE >= 2 && recap_.started) {
    next = blk_.SLOTNAME[1].substr(0, 2) + "SHELL";
    msg = "TRANSFERRING CONTROL";
  }
  try {
    if (!stopped_) ui_.ending(msg);
  } catch (const TerminalUnusable&) {
    stopped_ = true;
  }
  if (pf_.inTransaction()) pf_.ROLLBACK();
  try {
    // A printer program or a file that failed at the end confirms none of the lines.
    if (out_ && gaveUp_) out_->channel.reset();
    if (out_ && !closeRecap(ui_, *out_)) run_.listed = 0;
  } catch (const TerminalUnusable&) {
    stopped_ = true;
  }
  try {
    if (begun_ && seq_ == 0) jrn_.drop(run_.id);
    if (begun_ && seq_ > 0) {
      run_.complete = run_.listed >= seq_;
      jrn_.mark(run_);
    }
    for (int F : {kIvjc, kDist, kJcTrn, kJournalSlot}) pf_.CLOSESLOT(F);
  } catch (const EndRun&) {
  } catch (const TerminalUnusable&) {
  }
  // A failure here changes nothing for the run, and must not lead back into the end of it.
  Status stat = Status::Ok;
  std::string key = blk_.SLOTPATH[0] + blk_.ROOTDIR + std::string(1, '\0'), data;
  BTRV(Op::SetDirectory, stat, key, 0, data, 0, 0);
  return stopped_ ? "" : next;
}

}  // namespace

std::string MATXFER(PostBlock& blk, PostUi& ui, const CfgPeek& peek) {
  Run r(blk, ui, peek);
  return r.run();
}

}  // namespace orv
