/*
 * Keeps the posting journal through the slot's record buffer, which nearly every call here
 * overwrites, so values needed later are copied out first. A run is one record with sequence 0
 * followed by its entries, all under the same run id. begin() inserts the run record and locks it,
 * add() and mark() write while the run goes on, and unfinished() finds open runs whose lock is
 * free, for take() to claim. Lock and claim together decide who may write a run's lines:
 * stillOurs() tests both, mark() the claim alone.
 */
#include "posting/journal.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <random>

#include "base/bytes.h"
#include "recman/btrv.h"
#include "recman/recdef.h"

namespace orv {
namespace {

using namespace jrnfield;

// The next hundredth of a second after time (HHMMSScc); past midnight it stays at the last.
std::string nextHundredth(const std::string& t) {
  // The digits are split as a decimal number and carried upwards: "09595999" reads as 9595999 and
  // becomes "10000000".
  int v = std::atoi(t.c_str());
  int cc = v % 100, ss = v / 100 % 100, mm = v / 10000 % 100, hh = v / 1000000;
  if (++cc == 100) cc = 0, ++ss;
  if (ss == 60) ss = 0, ++mm;
  if (mm == 60) mm = 0, ++hh;
  if (hh == 24) return "23595999";
  char b[16];
  std::snprintf(b, sizeof b, "%02d%02d%02d%02d", hh, mm, ss, cc);
  return b;
}

}  // namespace

void Journal::open() {
  PostBlock& b = pf_.blk();
  // The name must be in the block before slotDir() is called, which looks up the directory by it.
  b.SLOTNAME[kJournalSlot] = "IVJCJRNL";
  b.SLOTMODE[kJournalSlot] = -1;
  // An installation made before the journal existed gets it now (59: it is there).
  std::string key = slotDir(b, b.SLOTNAME[kJournalSlot], pf_.peek()) + "\\IVJCJRNL" + '\0';
  std::string data = createBuffer(journalDef());
  Status st = Status::Ok;
  // Key number -1 makes Create refuse when the file exists; otherwise a journal already there
  // would be replaced by an empty one.
  BTRV(Op::Create, st, key, -1, data, 0, 0);
  pf_.OPENSLOT(kJournalSlot);
}

void Journal::close() {
  pf_.CLOSESLOT(kJournalSlot);
}

Status Journal::read(Op op, const RunId& id, int seq) {
  std::string key = key0(id, seq);
  return pf_.BTCALL(kJournalSlot, op, key, 0);
}

std::vector<JournalRun> Journal::unfinished() {
  std::vector<JournalRun> open;
  // Key 1 starts with the state, so this is the lowest key among the open runs, and the loop ends
  // at the first record in another state.
  std::string key = "O" + std::string(29, ' ');
  const std::string& rec = pf_.blk().SLOTREC[kJournalSlot];
  for (Status st = pf_.BTCALL(kJournalSlot, Op::GetGreaterOrEqual, key, 1);
       st == Status::Ok && rec[kState] == 'O'; st = pf_.BTCALL(kJournalSlot, Op::GetNext, key, 1))
    open.push_back(readRunRecord(rec));
  // The locking is a second pass because its reads go by key 0, which would lose the place of the
  // walk along key 1.
  std::vector<JournalRun> ended;
  for (JournalRun& run : open) {
    // A run still going holds its record locked.
    std::string k = key0(run.id, 0);
    if (pf_.BTTRY(kJournalSlot, withLock(Op::GetEqual, Lock::MultiNoWait), k, 0) != Status::Ok)
      continue;
    // The record is taken from the locked read, not from the first pass, and before count(), which
    // puts another record into the buffer.
    run = readRunRecord(rec);
    run.count = count(run.id);
    ended.push_back(run);
  }
  return ended;
}

void Journal::release() {
  // Key number -2 frees every multiple-record lock held through this slot, so a run locked by
  // begin() would lose its lock too. The key itself is only a filler.
  std::string key(30, ' ');
  (void)pf_.BTCALL(kJournalSlot, Op::Unlock, key, -2);
}

std::vector<JournalRun> Journal::runs() {
  std::vector<JournalRun> out;
  std::string key(30, ' ');
  const std::string& rec = pf_.blk().SLOTREC[kJournalSlot];
  Status st = pf_.BTCALL(kJournalSlot, Op::GetLast, key, 0);
  while (st == Status::Ok) {
    // The walk lands on the last entry of a run, whose sequence is the count. It then reads the
    // run record and steps below it to the run before: with runs A (3 entries) and B (2), it reads
    // B/2, B/0, A/3, A/0. A run without entries is left out.
    RunId id = idOf(rec);
    int count = getI32(rec, kSeq);
    if (count > 0 && read(Op::GetEqual, id, 0) == Status::Ok) {
      out.push_back(readRunRecord(rec));
      out.back().count = count;
    }
    st = read(Op::GetLess, id, 0);
  }
  return out;
}

std::vector<JournalEntry> Journal::entries(const RunId& id) {
  std::vector<JournalEntry> out;
  const std::string& rec = pf_.blk().SLOTREC[kJournalSlot];
  // Starting above sequence 0 skips the run record itself.
  std::string key = key0(id, 0);
  for (Status st = pf_.BTCALL(kJournalSlot, Op::GetGreater, key, 0);
       st == Status::Ok && idOf(rec) == id; st = pf_.BTCALL(kJournalSlot, Op::GetNext, key, 0))
    out.push_back(readEntry(rec));
  return out;
}

void Journal::begin(JournalRun& run) {
  std::string& rec = pf_.blk().SLOTREC[kJournalSlot];
  pf_.BEGIN();
  for (;;) {
    if (read(Op::GetEqual, run.id, 0) == Status::Ok) {
      // The new time goes into the caller's run, so entries added later carry the id that was
      // really inserted.
      run.id.time = nextHundredth(run.id.time);
      continue;
    }
    rec = runRecord(run);
    std::string key(30, ' ');
    Status st = pf_.BTCALL(kJournalSlot, Op::Insert, key, 0);
    if (st == Status::DuplicateKey) continue;  // another process took it in between
    if (st != Status::Ok) pf_.fatalStatus(kJournalSlot, Op::Insert, st);
    break;
  }
  pf_.COMMIT();
  // Another station's look for ended runs may hold it for a moment.
  std::string key = key0(run.id, 0);
  for (int i = 0; i < 5000; ++i) {
    if (pf_.BTTRY(kJournalSlot, withLock(Op::GetEqual, Lock::MultiNoWait), key, 0) == Status::Ok)
      break;
    pf_.ui().pause(10);
    // The key is built anew for each try, since a call can write into the key buffer.
    key = key0(run.id, 0);
  }
}

Status Journal::add(const RunId& id, const JournalEntry& e) {
  pf_.blk().SLOTREC[kJournalSlot] = entryRecord(id, e);
  std::string key(30, ' ');
  Status st = pf_.BTCALL(kJournalSlot, Op::Insert, key, 0);
  // Statuses that stop the transaction go back to the caller, who has to roll back; other failures
  // end in fatalStatus.
  if (st != Status::Ok && !PostFiles::handedBack(st)) pf_.fatalStatus(kJournalSlot, Op::Insert, st);
  return st;
}

Status Journal::mark(const JournalRun& run) {
  // A transaction opened by the caller is left for the caller to commit, so the mark stands or
  // falls with the posting.
  const bool own = !pf_.inTransaction();
  if (own) pf_.BEGIN();
  Status st = read(Op::GetEqual, run.id, 0);
  if (PostFiles::handedBack(st)) return st;
  // A run another process has taken over is its own now: this one writes nothing to it.
  if (st == Status::Ok && readRunRecord(pf_.blk().SLOTREC[kJournalSlot]).claim != run.claim)
    st = Status::KeyNotFound;
  if (st == Status::Ok) {
    pf_.blk().SLOTREC[kJournalSlot] = runRecord(run);
    std::string key = key0(run.id, 0);
    st = pf_.BTCALL(kJournalSlot, Op::Update, key, 0);
    if (PostFiles::handedBack(st)) return st;
    if (st != Status::Ok) pf_.fatalStatus(kJournalSlot, Op::Update, st);
  }
  if (own) pf_.COMMIT();
  return st;
}

void Journal::take(JournalRun& run) {
  // The count is not in the run record, so it is saved before run is replaced and put back at the
  // end.
  const int n = run.count;
  std::string& rec = pf_.blk().SLOTREC[kJournalSlot];
  // The record as it is now: the station that had the run may have marked lines since.
  for (;;) {
    pf_.BEGIN(true);
    Status st = read(Op::GetEqual, run.id, 0);
    if (st == Status::Ok) {
      run = readRunRecord(rec);
      // From this write on, the former holder's mark() and stillOurs() find a claim that is not
      // theirs.
      run.claim = ownClaim();
      rec = runRecord(run);
      std::string key = key0(run.id, 0);
      st = pf_.BTCALL(kJournalSlot, Op::Update, key, 0);
    }
    if (!PostFiles::handedBack(st)) break;
    pf_.ROLLBACK();  // the other station's mark came first: read it again
    pf_.ui().pause(10);
  }
  pf_.COMMIT();
  run.count = n;
}

int Journal::count(const RunId& id) {
  const std::string& rec = pf_.blk().SLOTREC[kJournalSlot];
  // The largest possible sequence lands on the run's last record: entries 1 to 7 give 7, and a run
  // record alone gives its own 0.
  return read(Op::GetLessOrEqual, id, INT_MAX) == Status::Ok && idOf(rec) == id ? getI32(rec, kSeq)
                                                                                : 0;
}

bool Journal::stillOurs(const JournalRun& run) {
  std::string key = key0(run.id, 0);
  // The locking read must come first, as it also brings in the record whose claim is compared.
  return pf_.BTTRY(kJournalSlot, withLock(Op::GetEqual, Lock::MultiNoWait), key, 0) == Status::Ok &&
         readRunRecord(pf_.blk().SLOTREC[kJournalSlot]).claim == run.claim;
}

bool Journal::mayWrite(const JournalRun& run) {
  // The time is taken before the check, so a slow check shortens the hold and never stretches it.
  // After a check at 0 ms, a call at 499 ms passes without a read and one at 500 ms checks again.
  const auto now = std::chrono::steady_clock::now();
  if (heldRun_ == run.id && now - heldAt_ < std::chrono::milliseconds(kHoldMillis)) return true;
  if (!stillOurs(run)) return false;
  held(run.id, now);
  return true;
}

void Journal::held(const RunId& id, std::chrono::steady_clock::time_point when) {
  heldRun_ = id, heldAt_ = when;
}

const std::string& Journal::ownClaim() {
  static const std::string claim = [] {
    std::random_device rd;
    char b[32];
    // Process number and random number give eight hex digits each. Another station may have the
    // same process number, so the random half is needed.
    std::snprintf(b, sizeof b, "%08x%08x", unsigned(getpid()), unsigned(rd()));
    return std::string(b);
  }();
  return claim;
}

void Journal::drop(const RunId& id) {
  pf_.BEGIN();
  // Delete works on the current record, so this read must find it first. Only sequence 0 is
  // removed, not entries.
  if (read(Op::GetEqual, id, 0) == Status::Ok) {
    std::string key = key0(id, 0);
    (void)pf_.BTCALL(kJournalSlot, Op::Delete, key, 0);
  }
  pf_.COMMIT();
}

}  // namespace orv
