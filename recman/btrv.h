// The record manager's one entry. Seven arguments as the classic call: operation (lock bias x 100
// + operation number), status (set: 0 or the record manager's status number), key buffer, key
// number, data buffer (its length is the data length handed in), file number (1..30, the
// position block of this process), mode word.
#pragma once
#include <string>

namespace orv {

void BTRV(int op, int& status, std::string& keybuf, int keyno, std::string& databuf, int fileno,
          int mode);

namespace btop {
constexpr int Open = 0, Close = 1, Insert = 2, Update = 3, Delete = 4, GetEqual = 5, GetNext = 6,
              GetPrevious = 7, GetGreater = 8, GetGreaterOrEqual = 9, GetLess = 10,
              GetLessOrEqual = 11, GetFirst = 12, GetLast = 13, Create = 14, Stat = 15,
              SetDirectory = 17, BeginTransaction = 19, EndTransaction = 20, AbortTransaction = 21,
              GetPosition = 22, GetDirect = 23, Stop = 25, Unlock = 27, SetOwner = 29,
              ClearOwner = 30;
// Begin Transaction + ConcurrentTransaction: locks files as they are written instead of all at
// the start.
constexpr int ConcurrentTransaction = 1000;
// Lock biases, added to the operation.
constexpr int SingleWait = 100, SingleNoWait = 200, MultiWait = 300, MultiNoWait = 400;
}  // namespace btop

namespace btstat {
constexpr int Ok = 0, InvalidOperation = 1, IoError = 2, NotOpen = 3, KeyNotFound = 4,
              DuplicateKey = 5, InvalidKeyNumber = 6, KeyNumberChanged = 7, InvalidPositioning = 8,
              EndOfFile = 9, KeyNotModifiable = 10, FileNotFound = 12, DiskFull = 18,
              BufferTooShort = 22, BadKeyPosition = 27, BadRecordLength = 28, BadKeyLength = 29,
              NotRecordFile = 30, TransactionActive = 37, NoTransaction = 39,
              TransactionMaxFiles = 40, InvalidPosition = 43, OwnerWrong = 46, BadKeyType = 49,
              OwnerAlreadySet = 50, OwnerInvalid = 51, FileExists = 59, Conflict = 80,
              LockError = 81, RecordLocked = 84, FileLocked = 85, ServerGone = 91,
              LockTypeMixed = 93;
}  // namespace btstat

}  // namespace orv
