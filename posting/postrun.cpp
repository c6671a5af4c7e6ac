#include "posting/postrun.h"

#include <chrono>
#include <vector>

#include "posting/postcalc.h"
#include "posting/postfile.h"
#include "posting/recap.h"
#include "recman/btrv.h"
#include "runtime/bytes.h"
#include "runtime/display.h"
#include "runtime/system.h"

namespace orv {
namespace {

constexpr int kLoc = 2, kLayers = 3, kHist = 4, kUsage = 5, kControl = 10, kJcOne = 16,
              kIvjc = 17, kJcTrn = 18, kDist = 19;

// A status the posting cannot go on from: the transaction under way is rolled back.
struct PostFailed {
  int slot, op, status;
};

// The cost layers of one item-location in slot 3.
class SlotLayers : public LayerFile {
 public:
  SlotLayers(PostFiles& pf, std::string itemLoc) : pf_(pf), itemLoc_(std::move(itemLoc)) {}
  std::optional<Layer> find(bool lifo) override {
    key_ = itemLoc_ + (lifo ? "999999" : "      ");
    int stat = pf_.BTCALL(kLayers, lifo ? 211 : 209, key_, 0);
    const std::string& r = pf_.blk().SLOTREC[kLayers];
    if (stat != 0 || r.compare(0, 23, itemLoc_) != 0) return std::nullopt;
    return readLayer(r);
  }
  void remove() override { write(btop::Delete); }
  void rewrite(double qty) override {
    putF64(pf_.blk().SLOTREC[kLayers], kLayerQty, qty);
    write(btop::Update);
  }

 private:
  void write(int op) {
    if (int stat = pf_.BTCALL(kLayers, op, key_, 0)) throw PostFailed{kLayers, op, stat};
  }
  PostFiles& pf_;
  std::string itemLoc_, key_;
};

struct Posted {
  IvjcTxn t;
  std::string j;
};

class Run {
 public:
  Run(PostBlock& blk, PostUi& ui, const CfgPeek& peek)
      : blk_(blk), ui_(ui), pf_(blk, ui, peek),
        recap_(blk, [this](std::string_view s) { buf_ += s; }, [&ui] { ui.pageStatus(); },
               ui.today()) {}

  std::string run();

 private:
  void prepare();
  void post();
  bool postGroup();
  void postOne();
  void history(const IvjcTxn& t, double units, double cost);
  void insert(int F, std::string rec);
  void flushRecap();
  std::string endRun();

  PostBlock& blk_;
  PostUi& ui_;
  PostFiles pf_;
  Recap recap_;
  std::string buf_;  // recap text not yet written to the channel
  std::optional<RecapOutput> out_;
  char ref_ = 'J';
  Arr1<int, 5> width_{};
  std::vector<Posted> group_;
  bool aborted_ = false;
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
  } catch (const LeaveRequested&) {  // Esc at the notice of a too small terminal
    if (pf_.inTransaction()) pf_.ROLLBACK();
  } catch (const PostFailed& f) {
    if (pf_.inTransaction()) pf_.ROLLBACK();
    FatalCall call{f.slot, f.op, 0, f.status, "", blk_.SLOTNAME[f.slot],
                   f.status < kStatMsgs ? blk_.STATMSG[f.status] : ""};
    ui_.fatal(call);
  } catch (const ServerGone&) {
    if (out_ && out_->close) out_->close();
    return "";
  } catch (const std::exception& e) {
    if (pf_.inTransaction()) pf_.ROLLBACK();
    ui_.runError(e.what());
  }
  return endRun();
}

void Run::prepare() {
  std::string key = "JC";
  int stat = pf_.BTCALL(kControl, btop::GetEqual, key, 0);
  ref_ = stat == 0 ? controlRefOption(blk_.SLOTREC[kControl]) : 'J';

  const std::pair<int, const char*> files[] = {
      {kIvjc, "IVJC"}, {kJcTrn, "JCCURTRN"}, {kDist, "IVJCDIST"}, {kJcOne, "JCONE"}};
  for (auto [F, name] : files) {
    blk_.SLOTNAME[F] = name;
    blk_.SLOTMODE[F] = -1;
    pf_.OPENSLOT(F);
  }

  key = "R2";
  JobSegments seg;
  if (pf_.BTCALL(kJcOne, btop::GetEqual, key, 0) == 0) seg = readR2(blk_.SLOTREC[kJcOne]);
  else seg.name.fill(std::string(10, ' '));
  applyWidthRule(seg.width);
  width_ = seg.width;
  pf_.CLOSESLOT(kJcOne);
  recap_.heading = recapHeading(seg);

  key.assign(30, ' ');
  if (pf_.BTCALL(kIvjc, btop::GetFirst + btop::SingleNoWait, key, 0) != 0) {
    ui_.noTransactions();
    throw EndRun{};
  }
  // Other stations may post while this user chooses the output.
  pf_.BTCALL(kIvjc, btop::Unlock, key, 0);

  out_ = ui_.chooseOutput(blk_);
  if (!out_) throw EndRun{};
  recap_.DEVICE = out_->DEVICE, recap_.LPP = out_->LPP, recap_.PGLEN = out_->PGLEN;
  recap_.RECAPHDR();
  flushRecap();
  ui_.processing();
}

void Run::post() {
  for (;;) {
    bool more = false;
    try {
      more = postGroup();
    } catch (const RestartGroup&) {
      group_.clear();
      continue;
    }
    if (aborted_) {
      if (recap_.DEVICE != 2) recap_.PAGEEND();
      flushRecap();
      return;
    }
    flushRecap();
    if (!more) break;
  }
  recap_.RECAPEND();
  flushRecap();
}

// One commit's worth of transactions; false when "IVJC" has no more.
bool Run::postGroup() {
  using Clock = std::chrono::steady_clock;
  pf_.BEGIN();
  auto start = Clock::now();
  group_.clear();
  bool more = true;
  for (int n = 0;; ++n) {
    std::string key(30, ' ');
    int stat;
    if (n == 0) {
      stat = pf_.BTCALL(kIvjc, btop::GetFirst + btop::SingleNoWait, key, 0);
    } else {
      // A locked next transaction is waited for in a group of its own, so that what this group
      // posted is committed before anybody is asked.
      stat = pf_.BTTRY(kIvjc, btop::GetNext + btop::SingleNoWait, key, 0);
      if (stat == 84 || stat == 85) break;
    }
    if (stat != 0) {
      more = false;
      break;
    }
    postOne();
    if (n + 1 >= kGroupMax || Clock::now() - start >= std::chrono::milliseconds(kGroupMillis))
      break;
  }
  pf_.COMMIT();
  // Esc is looked for once per transaction, but only after the commit: the key check shows the
  // screen, which waits while the terminal is too small, and no other station may wait on that.
  // The rest of the group is posted too, so it stays on the recap.
  for (auto& p : group_) {
    recap_.RECAPLINE(p.t, p.j);
    if (!aborted_ && ui_.escPending()) aborted_ = ui_.confirmAbort();
  }
  group_.clear();
  return more;
}

void Run::postOne() {
  std::string key(30, ' ');
  std::string rec = blk_.SLOTREC[kIvjc];
  if (int stat = pf_.BTCALL(kIvjc, btop::Delete, key, 0)) throw PostFailed{kIvjc, btop::Delete, stat};
  IvjcTxn t = readIvjc(rec);
  std::string j = fmtJobKey(t.job, width_);
  group_.push_back({t, j});
  ui_.showItem(t.item);

  const double q = textValue(t.units);
  double amt = 0;
  std::string itemLoc = t.item + t.loc;
  key = itemLoc;
  if (pf_.BTCALL(kLoc, btop::GetEqual + btop::SingleNoWait, key, 0) == 0) {
    std::string& loc = blk_.SLOTREC[kLoc];
    putF64(loc, kLocOnHand, RND2(getF64(loc, kLocOnHand) - q));
    if (int stat = pf_.BTCALL(kLoc, btop::Update, key, 0)) throw PostFailed{kLoc, btop::Update, stat};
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
      bool found = pf_.BTCALL(kUsage, btop::GetEqual + btop::SingleNoWait, key, 0) == 0;
      std::optional<std::string> old;
      if (found) old = blk_.SLOTREC[kUsage];
      blk_.SLOTREC[kUsage] = usageRecord(old, itemLoc, t.date, q, amt,
                                         static_cast<size_t>(blk_.SLOTLEN[kUsage]));
      int op = found ? btop::Update : btop::Insert;
      if (int stat = pf_.BTCALL(kUsage, op, key, 0)) throw PostFailed{kUsage, op, stat};
    }
  }

  insert(kJcTrn, jcTrnRecord(t, q, amt, static_cast<size_t>(blk_.SLOTLEN[kJcTrn])));
  std::string ref = ref_ == 'I' ? t.item : j;
  size_t dl = static_cast<size_t>(blk_.SLOTLEN[kDist]);
  insert(kDist, distRecord(t.cracct, t.date, ref, amt, dl));
  insert(kDist, distRecord(t.dbacct, t.date, ref, -amt, dl));
}

void Run::history(const IvjcTxn& t, double units, double cost) {
  if (blk_.IVHIST != "Y") return;
  insert(kHist, histRecord(t.item, t.loc, t.date, units, cost,
                           static_cast<size_t>(blk_.SLOTLEN[kHist])));
}

void Run::insert(int F, std::string rec) {
  blk_.SLOTREC[F] = std::move(rec);
  std::string key(30, ' ');
  if (int stat = pf_.BTCALL(F, btop::Insert, key, 0)) throw PostFailed{F, btop::Insert, stat};
}

void Run::flushRecap() {
  if (!buf_.empty() && out_ && out_->write) out_->write(buf_);
  buf_.clear();
}

std::string Run::endRun() {
  std::string next = blk_.PROGDIR + "MENU", msg = "RETURNING TO MENU";
  if (out_ && out_->DEVICE >= 2 && recap_.started) {
    next = blk_.SLOTNAME[1].substr(0, 2) + "SHELL";
    msg = "TRANSFERRING CONTROL";
  }
  ui_.ending(msg);
  if (pf_.inTransaction()) pf_.ROLLBACK();
  try {
    for (int F : {kIvjc, kDist, kJcTrn}) pf_.CLOSESLOT(F);
  } catch (const EndRun&) {
  }
  // A failure here changes nothing for the run, and must not lead back into the end of it.
  int stat = 0;
  std::string key = blk_.SLOTPATH[0] + blk_.ROOTDIR + std::string(1, '\0'), data;
  BTRV(btop::SetDirectory, stat, key, 0, data, 0, 0);
  flushRecap();
  if (out_ && out_->close) out_->close();
  return next;
}

}  // namespace

std::string MATXFER(PostBlock& blk, PostUi& ui, const CfgPeek& peek) {
  Run r(blk, ui, peek);
  return r.run();
}

}  // namespace orv
