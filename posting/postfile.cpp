/*
 * Runs record-manager calls on numbered file slots, whose names, paths, modes and record buffers
 * live in the shared PostBlock. OPENSLOT finds the directory and REOPEN learns the record length,
 * which sizes the buffer for later calls. BTCALL and BTTRY both go through call, which retries
 * locks and sorts each status into one to return, one to ask about or one that ends the run. Such
 * an end is thrown as EndRun, after a rollback if a transaction is open, and stops at untilEndRun.
 */
#include "posting/postfile.h"

#include <chrono>
#include <optional>
#include <thread>

#include "recman/btrv.h"

namespace orv {

// Only EndRun is swallowed; other exceptions pass through to the caller.
void untilEndRun(const std::function<void()>& steps) {
  try {
    steps();
  } catch (const EndRun&) {
    // The run ends where the caller goes on.
  }
}

void PostFiles::SLOTDIR(int F) {
  blk_.SLOTPATH[F] = slotDir(blk_, blk_.SLOTNAME[F], peek_);
}

void PostFiles::OPENSLOT(int F) {
  ui_.openingFile(blk_.SLOTNAME[F]);
  // A path still set marks the slot as in use, so CLOSESLOT must clear it before the slot is
  // opened again. Status 0 makes fatal show STATMSG[0], the text set here.
  if (!blk_.SLOTPATH[F].empty()) {
    blk_.STATMSG[0] =
        "File No." + std::string(F >= 0 ? " " : "") + std::to_string(F) + " in use prior to open";
    fatal(F, Op::Open, 0, blk_.SLOTPATH[F], Status::Ok);
  }
  SLOTDIR(F);
  // Set before REOPEN, because the open call passes the slot's mode on.
  blk_.SLOTMODE[F] = 1;
  REOPEN(F);
}

void PostFiles::REOPEN(int F) {
  std::string key = blk_.SLOTPATH[F] + "\\" + blk_.SLOTNAME[F] + std::string(1, '\0');
  blk_.SLOTREC[F].assign(1, '\0');  // no owner name
  (void)BTCALL(F, Op::Open, key, 0);
  key.assign(64, ' ');
  blk_.SLOTREC[F].assign(400, ' ');
  (void)BTCALL(F, Op::Stat, key, 0);
  const std::string& r = blk_.SLOTREC[F];
  // The record length is the first two bytes of the Stat reply, low byte first: 6A 00 hex gives
  // 106. The casts keep bytes above 127 from turning negative.
  blk_.SLOTLEN[F] = static_cast<unsigned char>(r[0]) | static_cast<unsigned char>(r[1]) << 8;
  blk_.SLOTBUF[F] = blk_.SLOTLEN[F];
  blk_.SLOTREC[F].assign(static_cast<size_t>(blk_.SLOTBUF[F]), ' ');
}

void PostFiles::CLOSESLOT(int F) {
  // A slot with mode 0 or below makes no Close call, but its fields are cleared all the same.
  if (blk_.SLOTMODE[F] > 0) {
    std::string key;
    (void)BTCALL(F, Op::Close, key, 0);
  }
  blk_.SLOTPATH[F].clear(), blk_.SLOTNAME[F].clear();
  blk_.SLOTLEN[F] = 0, blk_.SLOTBUF[F] = 0, blk_.SLOTMODE[F] = 0;
}

Status PostFiles::BTCALL(int F, OpCode OP, std::string& KEY, int KEYNO) {
  return call(F, OP, KEY, KEYNO, true);
}

Status PostFiles::BTTRY(int F, OpCode OP, std::string& KEY, int KEYNO) {
  return call(F, OP, KEY, KEYNO, false);
}

void PostFiles::AHEAD(int F, OpCode OP, std::string KEY) {
  // Padded just as call pads it, so that the announced key equals the one sent later.
  if (KEY.size() < 30) KEY.resize(30, ' ');
  BTRVAHEAD(OP, KEY, 0, F);
}

Status PostFiles::call(int F, OpCode OP, std::string& KEY, int KEYNO, bool wait) {
  int RETRY = 0;
  Status STAT = Status::Ok;
  if (KEY.size() < 30) KEY.resize(30, ' ');
  // EndTransaction counts as outside the transaction, so its status is never handed back.
  const bool trans = inTrans_ && OP != Op::EndTransaction;
  // A wait of more than a second says what it waits for, until the call goes through.
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> since;
  struct Notice {
    PostUi& ui;
    bool shown = false;
    // A destructor, so the notice is taken down on every way out, including a throw.
    ~Notice() {
      if (shown) ui.waited();
    }
  } notice{ui_};
  for (;;) {
    if (since && !notice.shown && Clock::now() - *since > std::chrono::seconds(1)) {
      ui_.waiting(blk_.SLOTNAME[F]);
      notice.shown = true;
    }
    // A call may wait for another station: what is drawn must be on the screen by then.
    ui_.show();
    BTRV(OP, STAT, KEY, KEYNO, blk_.SLOTREC[F], F, blk_.SLOTMODE[F]);
    // Closing or unlocking what is not open is no error.
    if ((OP == Op::Close || OP == Op::Unlock) && STAT == Status::NotOpen) return STAT;
    if (!wait && STAT == Status::InvalidPosition) return STAT;
    if (STAT == Status::RecordLocked || STAT == Status::FileLocked) {
      if (!wait) return STAT;
      if (!since) since = Clock::now();
      // With LOCKTRIES at 5, the first five locked answers are retried and the sixth goes on to
      // the question or the caller.
      ui_.pause(blk_.LOCKDELAY);
      // Esc while the screen says what it waits for asks at once what LOCK ACTIVE asks.
      if (++RETRY <= blk_.LOCKTRIES && !(notice.shown && ui_.escPending())) continue;
      if (trans && handBack_) return STAT;
      if (trans) fatal(F, OP, KEYNO, KEY, STAT);
      if (!ui_.lockActive()) throw EndRun{};
      // Choosing to go on starts a full new round of retries and a new one-second count.
      RETRY = 0;
      since = Clock::now();
      continue;
    }
    if (STAT == Status::Conflict) {
      if (trans && handBack_) return STAT;
      if (trans) fatal(F, OP, KEYNO, KEY, STAT);
      ui_.updateConflict();
      return Status::Ok;
    }
    if (STAT == Status::ServerGone) {
      if (inTrans_) ROLLBACK();
      ui_.serverGone();
      serverGone_ = true;
      throw EndRun{};
    }
    if (STAT == Status::Ok || STAT == Status::KeyNotFound || STAT == Status::DuplicateKey ||
        STAT == Status::InvalidPositioning || STAT == Status::EndOfFile ||
        STAT == Status::KeyNotModifiable)
      return STAT;
    fatal(F, OP, KEYNO, KEY, STAT);
  }
}

void PostFiles::fatal(int F, OpCode OP, int KEYNO, const std::string& KEY, Status STAT) {
  // Rolled back first, so that no locks are held while the user reads the message.
  if (inTrans_) ROLLBACK();
  const int n = statusNumber(STAT);
  const std::string& text = n >= 0 && n < kStatMsgs ? blk_.STATMSG[n] : blk_.STATMSG[0];
  ui_.fatal({F, OP.word(), KEYNO, n, KEY, blk_.SLOTNAME[F], text});
  throw EndRun{};
}

void PostFiles::BEGIN(bool handBack) {
  // The flags are set only after the call returns: a lock met while waiting to begin is asked
  // about, not handed back.
  std::string key;
  (void)BTCALL(17, Op::BeginTransaction, key, 0);
  inTrans_ = true, handBack_ = handBack;
}

void PostFiles::COMMIT() {
  std::string key;
  (void)BTCALL(17, Op::EndTransaction, key, 0);
  // Still true during the call, so that a fatal status there rolls back.
  inTrans_ = false;
}

void PostFiles::ROLLBACK() {
  Status stat = Status::Ok;
  std::string key(30, ' '), data;
  // Cleared first, and BTRV is called directly, so a failing abort cannot lead back into fatal and
  // another rollback.
  inTrans_ = false;
  BTRV(Op::AbortTransaction, stat, key, 0, data, 17, 0);
}

}  // namespace orv
