#include "posting/postrun.h"

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "base/bytes.h"
#include "postdata/postcalc.h"
#include "posting/journal.h"
#include "posting/postfile.h"
#include "posting/recap.h"
#include "posting/recapout.h"
#include "recman/btrv.h"
#include "recman/recconfig.h"
#include "runtime/display.h"
#include "runtime/dospath.h"
#include "runtime/system.h"
#include "runtime/terminal.h"

namespace orv {
namespace {

constexpr int kLoc = 2, kLayers = 3, kHist = 4, kUsage = 5, kControl = 10, kJcOne = 16, kIvjc = 17,
              kJcTrn = 18, kDist = 19;

// Why the transaction under way stopped short: a record still locked after the retries, an
// update conflict, a status handed back by a write (refused), or the run taken over by another
// station. The run rolls the transaction back before anything is asked.
struct Interrupted {
  enum Why { Locked, Conflict, Refused, TakenOver } why;
  Status status = Status::Ok;
};
// What stopped the transaction under way; nullopt: it goes on.
using Stop = std::optional<Interrupted>;

// The kinds of call in the transaction: one that waits for a lock (BTCALL), one that does not
// (BTTRY, whose locked record is the caller's to handle), and a write.
enum class Call { Waits, Tries, Writes };

// What a call's status means for the transaction under way: a record still locked or a
// conflict stops it, and so does any status a write hands back (the transaction is refused).
Stop stopOn(Status stat, Call call) {
  if (stat == Status::Conflict) return Interrupted{Interrupted::Conflict, stat};
  if (call != Call::Tries && PostFiles::handedBack(stat))
    return Interrupted{Interrupted::Locked, stat};
  if (call == Call::Writes && stat != Status::Ok) return Interrupted{Interrupted::Refused, stat};
  return std::nullopt;
}

// The read of an item-location's first layer to use, and its key.
OpCode layerRead(bool lifo) {
  return withLock(lifo ? Op::GetLessOrEqual : Op::GetGreaterOrEqual, Lock::SingleNoWait);
}
std::string layerKey(const std::string& itemLoc, bool lifo) {
  return itemLoc + (lifo ? "999999" : "      ");
}

// The cost layers of one item-location in slot 3. Once a call has stopped the transaction there
// are no more layers and nothing more is written; stop says why.
class SlotLayers : public LayerFile {
 public:
  SlotLayers(PostFiles& pf, std::string itemLoc, Stop& stop)
      : pf_(pf), itemLoc_(std::move(itemLoc)), stop_(stop) {}
  std::optional<Layer> find(bool lifo) override {
    if (stop_) return std::nullopt;
    key_ = layerKey(itemLoc_, lifo);
    Status stat = pf_.BTCALL(kLayers, layerRead(lifo), key_, 0);
    const std::string& r = pf_.blk().SLOTREC[kLayers];
    if ((stop_ = stopOn(stat, Call::Waits))) return std::nullopt;
    if (stat != Status::Ok || r.compare(kItemLoc.at, kItemLoc.size, itemLoc_) != 0)
      return std::nullopt;
    return readLayer(r);
  }
  void remove() override { write(Op::Delete); }
  void rewrite(double qty) override {
    putF64(pf_.blk().SLOTREC[kLayers], kLayerQty, qty);
    write(Op::Update);
  }

 private:
  void write(Op op) {
    if (!stop_) stop_ = stopOn(pf_.BTCALL(kLayers, op, key_, 0), Call::Writes);
  }
  PostFiles& pf_;
  std::string itemLoc_, key_;
  Stop& stop_;
};

// What comes after a step of the run: the next one, or the end of the run (ENDRUN).
enum class Flow { On, End };
// What a group of transactions leaves: more may be pending, "IVJC" has no more, or the run ends.
enum class Group { More, Last, End };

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
  Flow prepare();
  void finishEarlierRuns();
  void post();
  Group postGroup();
  Stop fillGroup(std::vector<int32_t>& done, bool& more);
  void recover(std::vector<int32_t>& done, Interrupted& why);
  Stop repost(int32_t pos);
  Stop addRefused(JournalEntry refused, Status status);
  Flow settle(const Interrupted& why);
  Stop nextPending(bool first, std::string& key, Status& stat);
  Stop postOne();
  Stop history(const IvjcTxn& t, double units, double cost);
  Stop insert(int F, std::string rec);
  Stop beginGroup();
  void markListed();
  bool recapDurable();
  Flow list();
  Flow emit(int seq);
  Flow boundary(int listed);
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
  bool gaveUp_ = false;     // the user gave up on a failed write
  bool takenOver_ = false;  // the run is no longer this process's: its record is left alone
  // When the group's transaction began, which found the run still this process's.
  std::chrono::steady_clock::time_point checked_;
};

std::string Run::run() {
  try {
    untilEndRun([this] {
      for (int F = 1; F < kSlots; ++F)
        if (blk_.SLOTMODE[F] > 1) REATTACH(F, blk_.SLOTMODE[F]);
      for (int F = 1; F < kSlots; ++F)
        if (blk_.SLOTMODE[F] == 1 && !blk_.SLOTPATH[F].empty()) pf_.REOPEN(F);
      if (prepare() == Flow::On) post();
    });
  } catch (const TerminalUnusable&) {
    stopped_ = true;
  } catch (const LeaveRequested&) {  // Esc at the notice of a too small terminal
    if (pf_.inTransaction()) pf_.ROLLBACK();
  } catch (const std::exception& e) {
    if (pf_.inTransaction()) pf_.ROLLBACK();
    ui_.runError(e.what());
  }
  if (pf_.serverGone()) {
    if (out_ && out_->channel) out_->channel->close();
    return "";
  }
  return endRun();
}

Flow Run::prepare() {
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
    return Flow::End;
  }
  // Other stations may post while this user chooses the output.
  (void)pf_.BTCALL(kIvjc, Op::Unlock, key, 0);

  out_ = ui_.chooseOutput(blk_);
  if (!out_) return Flow::End;
  recap_.DEVICE = out_->DEVICE, recap_.LPP = out_->LPP, recap_.PGLEN = out_->PGLEN;

  auto [date, time] = ui_.now();
  run_.id = {date, time, STATION()};
  run_.heading = recap_.heading;
  run_.device = out_->DEVICE, run_.output = out_->name;
  run_.claim = Journal::ownClaim();
  jrn_.begin(run_);
  begun_ = true;
  recap_.today = runDateText(run_.id);
  recap_.RECAPHDR();
  if (emit(0) == Flow::End) return Flow::End;
  ui_.processing();
  return Flow::On;
}

// Runs that ended with lines missing from their recap: said, and offered before posting goes on.
void Run::finishEarlierRuns() {
  std::vector<JournalRun> runs;
  for (JournalRun& r : jrn_.unfinished()) {
    if (r.count > 0) {
      // The run is this process's now: the one that left it writes none of its lines any
      // more, even if it comes back (a session lost and found again).
      jrn_.take(r);
      runs.push_back(r);
      continue;
    }
    // A run that has just begun is not locked yet; one that ended empty long ago goes.
    auto [date, time] = ui_.now();
    if (r.id.date + r.id.time < stampBefore(date, time, 60)) jrn_.drop(r.id);
  }
  // A station whose server session went may be alive, writing lines it found it held just
  // before: they are on its recap once its check has run out.
  if (!runs.empty() && sessionLocks()) ui_.pause(2 * kHoldMillis * 10);
  for (JournalRun& r : runs) {
    r.count = jrn_.count(r.id);
    if (r.device >= 2 && r.listed < r.count) {
      // What reached a file is in the file, also the lines written after the last mark; a
      // continuation's file holds the lines after the entry it began at.
      std::vector<std::string> lines = detailLinesOf(r.output);
      std::vector<JournalEntry> entries;
      for (JournalEntry& e : jrn_.entries(r.id))
        if (e.seq > r.from) entries.push_back(std::move(e));
      size_t m = 0;
      while (m < lines.size() && m < entries.size() && lines[m] == entries[m].line) ++m;
      if (m > 0 && entries[m - 1].seq > r.listed) r.listed = entries[m - 1].seq;
    }
    // The continuation becomes the run's output before a line is written to it, so that a
    // next start finds there what reached it, however this one ends; and the run is complete
    // once every line reached it, before it is shown.
    RecapMarks marks;
    marks.chosen = [&](const RecapOutput& o) {
      r.device = o.DEVICE, r.output = o.name, r.from = r.listed;
      (void)jrn_.mark(r);  // in a transaction of its own, which hands nothing back
    };
    marks.written = [&] {
      r.listed = r.count, r.complete = true;
      (void)jrn_.mark(r);
    };
    marks.ours = [&] { return jrn_.mayWrite(r); };
    if (r.listed < r.count &&
        ui_.unlisted(r.count - r.listed, runDateText(r.id), runTimeText(r.id), r.id.station))
      printJournalRun(blk_, ui_, jrn_, r, r.listed, std::string(kRecapTitle) + " (CONTINUED)",
                      marks);
    r.complete = r.listed >= r.count;
    (void)jrn_.mark(r);
  }
  jrn_.release();
}

void Run::post() {
  for (Group g = Group::More; g != Group::Last;) {
    g = postGroup();
    if (g == Group::End) return;
    if (aborted_) {
      if (recap_.DEVICE != 2) recap_.PAGEEND();
      emit(0);
      return;
    }
  }
  recap_.RECAPEND();
  emit(0);
}

// The next pending transaction not refused in this run, locked, and its status in stat.
Stop Run::nextPending(bool first, std::string& key, Status& stat) {
  stat = first ? pf_.BTCALL(kIvjc, withLock(Op::GetFirst, Lock::SingleNoWait), key, 0)
               : pf_.BTTRY(kIvjc, withLock(Op::GetNext, Lock::SingleNoWait), key, 0);
  if (Stop s = stopOn(stat, first ? Call::Waits : Call::Tries)) return s;
  while (stat == Status::Ok) {
    std::string rec = blk_.SLOTREC[kIvjc];
    std::string k(30, ' ');
    if (Stop s = stopOn(pf_.BTCALL(kIvjc, Op::GetPosition, k, 0), Call::Waits)) return s;
    currentPos_ = getI32(blk_.SLOTREC[kIvjc], 0);
    blk_.SLOTREC[kIvjc] = rec;
    if (!refused_.count(currentPos_)) break;
    stat = pf_.BTTRY(kIvjc, withLock(Op::GetNext, Lock::SingleNoWait), key, 0);
    if (Stop s = stopOn(stat, Call::Tries)) return s;
  }
  return std::nullopt;
}

// One commit's worth of transactions, listed once committed.
Group Run::postGroup() {
  group_.clear();
  std::vector<int32_t> done;  // places of the transactions posted in this group
  bool more = true;
  Stop why = beginGroup();
  if (!why) why = fillGroup(done, more);
  if (why) recover(done, *why);
  if (pf_.inTransaction()) {
    pf_.COMMIT();
    marked_ = markedNow_;
    jrn_.held(run_.id, checked_);
  }
  if (why && why->why == Interrupted::TakenOver) {
    takenOver_ = true;
    return Group::End;
  }
  const int n = static_cast<int>(group_.size());
  seq_ += n;
  if (list() == Flow::End) return Group::End;
  if (why && settle(*why) == Flow::End) return Group::End;
  if (boundary(n) == Flow::End) return Group::End;
  return more || why ? Group::More : Group::Last;
}

// Posts pending transactions into the group until it is full or "IVJC" has no more (more is
// then false), or one of them stops the transaction.
Stop Run::fillGroup(std::vector<int32_t>& done, bool& more) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  for (int n = 0;; ++n) {
    std::string key(30, ' ');
    Status stat = Status::Ok;
    if (Stop s = nextPending(n == 0, key, stat)) return s;
    // A locked next transaction is waited for in a group of its own, so that what this group
    // posted is committed before anybody is asked.
    if (n > 0 && (stat == Status::RecordLocked || stat == Status::FileLocked)) return std::nullopt;
    if (stat != Status::Ok) {
      more = false;
      return std::nullopt;
    }
    if (Stop s = postOne()) return s;
    done.push_back(currentPos_);
    if (n + 1 >= kGroupMax || Clock::now() - start >= std::chrono::milliseconds(kGroupMillis))
      return std::nullopt;
  }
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
    size_t i = 0;
    Stop again = beginGroup();
    for (; !again && i < done.size(); ++i)
      if ((again = repost(done[i]))) break;
    if (!again && why.why == Interrupted::Refused) {
      again = addRefused(refused, why.status);
      if (!again) refused_.insert(refusedPos);
    }
    if (!again) return;
    why = *again;
    refused = current_, refusedPos = currentPos_;
    done.resize(i);
  }
}

// A transaction of the group rolled back, posted again from "IVJC" as it is now.
Stop Run::repost(int32_t pos) {
  std::string key(30, ' ');
  std::string& rec = blk_.SLOTREC[kIvjc];
  rec.assign(static_cast<size_t>(blk_.SLOTLEN[kIvjc]), ' ');
  putI32(rec, 0, pos);
  Status stat = pf_.BTTRY(kIvjc, withLock(Op::GetDirect, Lock::SingleNoWait), key, 0);
  if (Stop s = stopOn(stat, Call::Tries)) return s;
  // Gone meanwhile: another station has posted it.
  if (stat != Status::Ok) return std::nullopt;
  currentPos_ = pos;
  return postOne();
}

// The journal entry of a refused transaction, listed with the group.
Stop Run::addRefused(JournalEntry refused, Status status) {
  refused.seq = seq_ + static_cast<int>(group_.size()) + 1;
  refused.posted = false, refused.status = statusNumber(status), refused.amount = 0;
  if (Stop s = stopOn(jrn_.add(run_.id, refused), Call::Waits)) return s;
  group_.push_back(refused);
  return std::nullopt;
}

// A group's transaction begins with the lines listed since the last one marked in the journal:
// the lines of a group reach the output after its commit, so the next commit records them.
Stop Run::beginGroup() {
  pf_.BEGIN(true);
  markedNow_ = marked_;
  if (run_.listed != marked_ && recapDurable()) markedNow_ = run_.listed;
  // The run's record is written in every group's transaction, its claim compared first: once
  // another station has taken the run over, this one posts nothing more into it, and a group
  // that commits leaves this process the run's lines to write.
  JournalRun mark = run_;
  mark.listed = markedNow_;
  checked_ = std::chrono::steady_clock::now();
  Status st = jrn_.mark(mark);
  if (st == Status::KeyNotFound) return Interrupted{Interrupted::TakenOver, st};
  return stopOn(st, Call::Waits);
}

// Before anything waits for the user: the journal knows every line listed so far.
void Run::markListed() {
  if (run_.listed == marked_ || !recapDurable()) return;
  (void)jrn_.mark(run_);  // between groups: in a transaction of its own
  marked_ = run_.listed;
}

// The lines written so far are on the output's disk: only then may the journal count them as
// listed (lines it counts and a power cut lost would be on no recap). False when they may not
// be: they stay unmarked, and a next start looks in the file for them.
bool Run::recapDurable() {
  return !out_ || !out_->channel || out_->channel->sync() == 0;
}

// What stopped the group, now that its finished transactions are committed and listed.
Flow Run::settle(const Interrupted& why) {
  markListed();
  if (why.why == Interrupted::Locked && !ui_.lockActive()) return Flow::End;
  // The transaction is posted afresh in the next group, from the records as they are now.
  if (why.why == Interrupted::Conflict) ui_.updateConflict();
  return Flow::On;
}

// Between groups: a stop asked for or a lost terminal ends the run. Esc, looked for once for
// each transaction listed, asks about the abort.
Flow Run::boundary(int listed) {
  if (ui_.stopping()) {
    stopped_ = true;
    return Flow::End;
  }
  for (int i = 0; i < listed && !aborted_; ++i) {
    if (!ui_.escPending()) continue;
    markListed();
    aborted_ = ui_.confirmAbort();
  }
  return Flow::On;
}

Stop Run::postOne() {
  std::string key(30, ' ');
  std::string rec = blk_.SLOTREC[kIvjc];
  IvjcTxn t = readIvjc(rec);
  std::string j = fmtJobKey(t.job, width_);
  current_ = {seq_ + static_cast<int>(group_.size()) + 1, true, 0, 0, rec, recapDetail(t, j)};
  if (Stop s = stopOn(pf_.BTCALL(kIvjc, Op::Delete, key, 0), Call::Writes)) return s;
  ui_.showItem(t.item);

  const double q = textValue(t.units);
  double amt = 0;
  std::string itemLoc = t.item + t.loc;
  // The transaction's reads wait for none of each other's answers, nor does the next pending
  // transaction's: they may go to the record manager's server in one trip.
  const bool layered = blk_.COSTMETH == "L" || blk_.COSTMETH == "F";
  pf_.AHEAD(kLoc, withLock(Op::GetEqual, Lock::SingleNoWait), itemLoc);
  if (layered) pf_.AHEAD(kLayers, layerRead(blk_.COSTMETH == "L"), layerKey(itemLoc, blk_.COSTMETH == "L"));
  if (blk_.IVUSAGE == "Y") pf_.AHEAD(kUsage, withLock(Op::GetEqual, Lock::SingleNoWait), itemLoc);
  pf_.AHEAD(kIvjc, withLock(Op::GetNext, Lock::SingleNoWait), key);
  key = itemLoc;
  Status stat = pf_.BTCALL(kLoc, withLock(Op::GetEqual, Lock::SingleNoWait), key, 0);
  if (Stop s = stopOn(stat, Call::Waits)) return s;
  if (stat == Status::Ok) {
    std::string& loc = blk_.SLOTREC[kLoc];
    putF64(loc, kLocOnHand, RND2(getF64(loc, kLocOnHand) - q));
    if (Stop s = stopOn(pf_.BTCALL(kLoc, Op::Update, key, 0), Call::Writes)) return s;
    double u = getF64(loc, kLocCost);
    if (layered) {
      Stop stop;
      SlotLayers layers(pf_, itemLoc, stop);
      amt = costLayers(blk_.COSTMETH == "L", q, u, layers, [&](double units, double cost) {
        if (!stop) stop = history(t, units, cost);
      });
      if (stop) return stop;
    } else {
      if (Stop s = history(t, q, u)) return s;
      amt = u * q;
    }
    if (blk_.IVUSAGE == "Y") {
      key = itemLoc;
      Status got = pf_.BTCALL(kUsage, withLock(Op::GetEqual, Lock::SingleNoWait), key, 0);
      if (Stop s = stopOn(got, Call::Waits)) return s;
      std::optional<std::string> old;
      if (got == Status::Ok) old = blk_.SLOTREC[kUsage];
      blk_.SLOTREC[kUsage] =
          usageRecord(old, itemLoc, t.date, q, amt, static_cast<size_t>(blk_.SLOTLEN[kUsage]));
      Op op = got == Status::Ok ? Op::Update : Op::Insert;
      if (Stop s = stopOn(pf_.BTCALL(kUsage, op, key, 0), Call::Writes)) return s;
    }
  }

  if (Stop s = insert(kJcTrn, jcTrnRecord(t, q, amt, static_cast<size_t>(blk_.SLOTLEN[kJcTrn]))))
    return s;
  std::string ref = ref_ == 'I' ? t.item : j;
  size_t dl = static_cast<size_t>(blk_.SLOTLEN[kDist]);
  if (Stop s = insert(kDist, distRecord(t.cracct, t.date, ref, amt, dl))) return s;
  if (Stop s = insert(kDist, distRecord(t.dbacct, t.date, ref, -amt, dl))) return s;
  current_.amount = amt;
  if (Stop s = stopOn(jrn_.add(run_.id, current_), Call::Waits)) return s;
  group_.push_back(current_);
  return std::nullopt;
}

Stop Run::history(const IvjcTxn& t, double units, double cost) {
  if (blk_.IVHIST != "Y") return std::nullopt;
  return insert(kHist, histRecord(t.item, t.loc, t.date, units, cost,
                                  static_cast<size_t>(blk_.SLOTLEN[kHist])));
}

Stop Run::insert(int F, std::string rec) {
  blk_.SLOTREC[F] = std::move(rec);
  std::string key(30, ' ');
  return stopOn(pf_.BTCALL(F, Op::Insert, key, 0), Call::Writes);
}

// The committed group's lines to the output, each one counted as listed once it is there.
Flow Run::list() {
  // Only a station that still holds the run writes its lines: one whose server session was
  // lost has left them to the station that takes the run over.
  if (!group_.empty() && !jrn_.mayWrite(run_)) {
    takenOver_ = true;
    return Flow::End;
  }
  for (const JournalEntry& e : group_) {
    recap_.RECAPENTRY(e);
    if (emit(e.seq) == Flow::End) return Flow::End;
  }
  group_.clear();
  return Flow::On;
}

// Writes what the recap holds; seq: the entry whose line it ends with (0: none). The user may
// give up on a failed write, which ends the run.
Flow Run::emit(int seq) {
  size_t written = 0;
  bool ok = writeRecap(
      ui_, *out_, buf_, written,
      [this] {
        takenOver_ = begun_ && !jrn_.mayWrite(run_);
        return !takenOver_;
      },
      [this] {
        if (begun_ && !pf_.inTransaction()) markListed();
      });
  buf_.clear();
  if (!ok) {
    gaveUp_ = true;
    return Flow::End;
  }
  if (seq) run_.listed = seq;
  return Flow::On;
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
  // A call that fails here has been shown, and must not lead back into the end of the run.
  try {
    untilEndRun([this] {
      if (begun_ && seq_ == 0 && !takenOver_) jrn_.drop(run_.id);
      if (begun_ && seq_ > 0 && !takenOver_) {
        run_.complete = run_.listed >= seq_;
        (void)jrn_.mark(run_);
      }
      for (int F : {kIvjc, kDist, kJcTrn, kJournalSlot}) pf_.CLOSESLOT(F);
    });
  } catch (const TerminalUnusable&) {
    // The terminal went during the end: the rest of the end needs none.
  }
  // A failure here changes nothing for the run.
  Status stat = Status::Ok;
  std::string key = blk_.SLOTPATH[0] + blk_.ROOTDIR + std::string(1, '\0'), data;
  BTRV(Op::SetDirectory, stat, key, 0, data, 0, 0);
  // The server gone, the program ends without a next program.
  return stopped_ || pf_.serverGone() ? "" : next;
}

}  // namespace

std::string MATXFER(PostBlock& blk, PostUi& ui, const CfgPeek& peek) {
  Run r(blk, ui, peek);
  return r.run();
}

}  // namespace orv
