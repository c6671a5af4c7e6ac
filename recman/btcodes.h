// The record manager's codes: the statuses it gives, the operations it takes and their lock
// biases. The numbers are those of the classic call: stored files, the error texts of an
// installation and the programs' status displays rely on them.
#pragma once
#include <iosfwd>

namespace orv {

enum class [[nodiscard]] Status : int{
    Ok = 0,
    InvalidOperation = 1,
    IoError = 2,
    NotOpen = 3,
    KeyNotFound = 4,
    DuplicateKey = 5,
    InvalidKeyNumber = 6,
    KeyNumberChanged = 7,
    InvalidPositioning = 8,
    EndOfFile = 9,
    KeyNotModifiable = 10,
    InvalidFileName = 11,
    FileNotFound = 12,
    DiskFull = 18,
    Inactive = 20,
    BufferTooShort = 22,
    BadKeyPosition = 27,
    BadRecordLength = 28,
    BadKeyLength = 29,
    NotRecordFile = 30,
    TransactionActive = 37,
    NoTransaction = 39,
    TransactionMaxFiles = 40,
    InvalidPosition = 43,
    OwnerWrong = 46,
    BadKeyType = 49,
    OwnerAlreadySet = 50,
    OwnerInvalid = 51,
    FileExists = 59,
    Conflict = 80,
    LockError = 81,
    RecordLocked = 84,
    FileLocked = 85,
    ServerGone = 91,
    LockTypeMixed = 93,
    InternalError = 99,
};

// The status's number, as displays and stored images show it.
constexpr int statusNumber(Status s) {
  return static_cast<int>(s);
}
// A status written out is its number.
std::ostream& operator<<(std::ostream& os, Status s);
// The status a stored or displayed number stands for.
constexpr Status statusFromNumber(int number) {
  return static_cast<Status>(number);
}

enum class Op : int {
  Open = 0,
  Close = 1,
  Insert = 2,
  Update = 3,
  Delete = 4,
  GetEqual = 5,
  GetNext = 6,
  GetPrevious = 7,
  GetGreater = 8,
  GetGreaterOrEqual = 9,
  GetLess = 10,
  GetLessOrEqual = 11,
  GetFirst = 12,
  GetLast = 13,
  Create = 14,
  Stat = 15,
  SetDirectory = 17,
  BeginTransaction = 19,
  EndTransaction = 20,
  AbortTransaction = 21,
  GetPosition = 22,
  GetDirect = 23,
  Stop = 25,
  Unlock = 27,
  SetOwner = 29,
  ClearOwner = 30,
};

// The lock a read takes on the record it finds: one at a time (a new one lets the previous
// go) or several, waiting for another process to let go or refusing at once.
enum class Lock : int {
  None = 0,
  SingleWait = 1,
  SingleNoWait = 2,
  MultiWait = 3,
  MultiNoWait = 4
};

// An operation word as the classic call takes it: the operation, plus its lock bias x 100,
// plus 1000 on a Begin Transaction that locks files as they are written instead of all at
// the start.
class OpCode {
 public:
  constexpr OpCode(Op o) : word_(static_cast<int>(o)) {}
  // A word as another program hands it; an invalid one is refused by the call.
  static constexpr OpCode fromWord(int word) { return OpCode(word, 0); }

  constexpr int word() const { return word_; }
  constexpr bool concurrent() const { return word_ >= kConcurrent; }
  constexpr Op op() const { return static_cast<Op>(plain() % kBias); }
  constexpr Lock lock() const { return static_cast<Lock>(plain() / kBias); }
  // A word the call knows the parts of: not negative, a known bias, and the concurrent flag
  // only on Begin Transaction.
  constexpr bool wellFormed() const {
    return word_ >= 0 && plain() / kBias <= static_cast<int>(Lock::MultiNoWait) &&
           (!concurrent() || op() == Op::BeginTransaction);
  }

  friend constexpr OpCode withLock(Op o, Lock l) {
    return OpCode(static_cast<int>(o) + static_cast<int>(l) * kBias, 0);
  }
  friend constexpr OpCode concurrently(Op begin) {
    return OpCode(static_cast<int>(begin) + kConcurrent, 0);
  }
  friend constexpr bool operator==(OpCode a, OpCode b) { return a.word_ == b.word_; }

 private:
  static constexpr int kBias = 100, kConcurrent = 1000;
  constexpr OpCode(int word, int) : word_(word) {}
  constexpr int plain() const { return concurrent() ? word_ - kConcurrent : word_; }
  int word_;
};

// An operation written out is its number (its word, with lock bias).
std::ostream& operator<<(std::ostream& os, OpCode op);

// A read that takes a lock: its operation with the lock's bias.
constexpr OpCode withLock(Op o, Lock l);
// A Begin Transaction that locks files as they are written instead of all at the start.
constexpr OpCode concurrently(Op begin);

// Wait locks poll a while for another process to let go.
constexpr bool waits(Lock l) {
  return l == Lock::SingleWait || l == Lock::MultiWait;
}
constexpr bool singleLock(Lock l) {
  return l == Lock::SingleWait || l == Lock::SingleNoWait;
}

}  // namespace orv
