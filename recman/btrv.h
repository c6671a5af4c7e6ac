// The record manager's one entry. Seven arguments as the classic call: operation (with its lock
// bias), status (set: Ok or the record manager's status), key buffer, key number, data buffer
// (its length is the data length handed in), file number (1..30, the position block of this
// process), mode word.
#pragma once
#include <string>

#include "recman/btcodes.h"
#include "recman/outcome.h"

namespace orv {

void BTRV(OpCode op, Status& status, std::string& keybuf, int keyno, std::string& databuf,
          int fileno, int mode);

// Says that the locked read op (with its lock bias) of file number fileno, with that key buffer
// and key number, is among the calls to come in the transaction under way: a store may send it
// ahead, in one trip with the next read, so that reads that wait for none of the others' answers
// wait together. The call itself, when it comes, gives what it would have given without; a read
// it cannot send ahead (outside a transaction, a read without a lock) is let be.
void BTRVAHEAD(OpCode op, const std::string& keybuf, int keyno, int fileno);

// Sees every BTRV call of this process: call with the call as made (the buffers handed in),
// then done with the status it gave. A benchmark records the posting's calls through it.
class CallWatcher {
 public:
  virtual ~CallWatcher() = default;
  virtual void call(OpCode op, const std::string& keybuf, int keyno, const std::string& databuf,
                    int fileno, int mode) = 0;
  virtual void done(Status status) = 0;
};
// Sets the watcher of the calls (nullptr: none, as at start); it must live while it is set.
void watchCalls(CallWatcher* watcher);

// While one lives (they nest), this process's reads without a lock made outside a transaction
// see the record files as they stood at one moment: no earlier than the first such read after
// the hold began, was refreshed, or this process last made any other call (a write, a locked
// read, a transaction, an open). So a store across a network reads records ahead. Outside a
// hold every read sees each commit made before it; on SQLite reads are so inside one too.
// Hold reads only where nothing waits for the user or another station.
class HeldReads {
 public:
  HeldReads();
  ~HeldReads();
  HeldReads(const HeldReads&) = delete;
  HeldReads& operator=(const HeldReads&) = delete;
  // The reads after it see what was committed until then.
  void refresh();
};

// How the record manager's last start of its store went (at the first file a process opens or
// creates): Ok, or why it failed, as a refused connection's reason behind status 91.
Outcome storeStart();

}  // namespace orv
