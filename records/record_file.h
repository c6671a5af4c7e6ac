// A record file of the installation opened by its bare name, where the programs place it
// (FPATH), on a position block of its own: reads by key and in key order, writes, and the
// process's transaction. The record manager is one per process and not for threads.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "recman/btcodes.h"
#include "recman/recdef.h"

namespace orv {

class RecordFile {
 public:
  // Opens name (its dictionary owner name if it is a dictionary file). On failure status()
  // says why, and every call returns that status without touching its buffers.
  explicit RecordFile(std::string name);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  Status status() const { return open_; }
  const std::string& name() const { return name_; }
  const RecDef& def() const { return def_; }
  int reclen() const { return def_.reclen; }
  uint32_t records() const { return records_; }

  // The bytes of key keyno taken from rec, as the key buffer holds them.
  std::string keyOf(std::string_view rec, int keyno) const;

  // A read (Get Equal, Next, First ...) on key keyno with lock; key is the key buffer (in and
  // out), rec gets the record. 4 or 9 when none, rec then unchanged.
  Status read(Op op, int keyno, std::string& key, std::string& rec, Lock lock = Lock::None);
  // The record whose key keyno is key exactly; 4 when none.
  Status find(int keyno, std::string_view key, std::string& rec, Lock lock = Lock::None);
  // Writes: insert rec (5 for a key already on file), update or delete the record read last
  // (84 locked by another station, 80 changed since it was read).
  Status insert(const std::string& rec);
  Status update(const std::string& rec);
  Status remove();
  // The stable position of the record read or inserted last; and the record at a position
  // (43 when it is gone), with lock.
  Status position(int32_t& pos);
  Status readAt(int32_t pos, std::string& rec, Lock lock = Lock::None);
  // Lets go of the single-record lock a read took.
  Status unlock();

 private:
  Status call(OpCode op, std::string& key, int keyno, std::string& data);
  std::string name_;
  int block_ = 0;
  Status open_ = Status::NotOpen;
  RecDef def_;
  uint32_t records_ = 0;
  std::string key_;  // the key buffer of the last read, for the writes
};

// Throws RecError "NAME: cannot be opened (status N)" when f did not open; else nothing.
void needOpen(const RecordFile& f);

// The process's transaction over every file: 0 or the record manager's status.
Status beginTransaction();
Status endTransaction();
Status abortTransaction();

}  // namespace orv
