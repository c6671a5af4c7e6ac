/*
 * Opens a record file on a position block from a pool shared by the whole process, and asks the
 * record manager for the file's definition and record count. Reads hand out the record, and keep
 * its key buffer in key_, only when they succeed; update and remove then act on the record last
 * read and pass key_ back. A file that did not open answers reads and writes with its opening
 * status. Transactions go through block 0, as they belong to no single file.
 */
#include "records/record_file.h"

#include <algorithm>
#include <bitset>

#include "base/bytes.h"

#include "forms/file_path.h"
#include "recman/btrv.h"
#include "records/reclayout.h"

namespace orv {
namespace {

// Position blocks of this process not yet in use (1 .. 30).
std::bitset<31>& usedBlocks() {
  static std::bitset<31> used;
  return used;
}

// Blocks are handed out from 30 downwards. Bit 0 of the set stays unused, so that 0 can mean that
// none is free, and mark an object that holds none.
int takeBlock() {
  for (int b = 30; b >= 1; --b)
    if (!usedBlocks()[static_cast<size_t>(b)]) {
      usedBlocks()[static_cast<size_t>(b)] = true;
      return b;
    }
  return 0;
}

Status plainCall(Op op) {
  Status st = Status::Ok;
  std::string key(64, ' '), data;
  BTRV(op, st, key, 0, data, 0, 0);
  return st;
}

}  // namespace

void needOpen(const RecordFile& f) {
  if (f.status() != Status::Ok)
    throw RecError(f.name() + ": cannot be opened (status " + std::to_string(statusNumber(f.status())) +
                   ")");
}

RecordFile::RecordFile(std::string name) : name_(std::move(name)) {
  block_ = takeBlock();
  if (block_ == 0) {
    open_ = Status::InvalidOperation;
    return;
  }
  std::string dir, owner;
  FPATH(name_, 0, dir, owner);
  std::string key = (dir.empty() ? name_ : dir + "\\" + name_) + '\0';
  Status st = call(Op::Open, key, 0, owner);
  if (st == Status::Ok) {
    std::string statKey(64, ' '), statData(16 + 16 * 256, ' ');
    st = call(Op::Stat, statKey, 0, statData);
    if (st == Status::Ok) st = parseCreateBuffer(statData, def_);
    if (st == Status::Ok) records_ = statRecords(statData);
    // A file that opened but whose definition cannot be had is closed here, because the destructor
    // closes only when open_ is Ok.
    if (st != Status::Ok) {
      std::string k(64, ' '), d;
      (void)call(Op::Close, k, 0, d);
    }
  }
  open_ = st;
}

RecordFile::~RecordFile() {
  if (open_ == Status::Ok) {
    std::string k(64, ' '), d;
    (void)call(Op::Close, k, 0, d);
  }
  // The block is given back after the close, so that no new object can take it while this file is
  // still open on it.
  if (block_) usedBlocks()[static_cast<size_t>(block_)] = false;
}

Status RecordFile::call(OpCode op, std::string& key, int keyno, std::string& data) {
  Status st = Status::Ok;
  BTRV(op, st, key, keyno, data, block_, 0);
  return st;
}

std::string RecordFile::keyOf(std::string_view rec, int keyno) const {
  std::string k;
  if (keyno < 0 || keyno >= static_cast<int>(def_.keys.size())) return k;
  for (const RecSeg& s : def_.keys[static_cast<size_t>(keyno)].segs) {
    // A segment gives exactly s.length bytes: in a 10-byte record, offset 8 with length 4 yields
    // bytes 8 and 9 and two blanks, and offset 12 yields four blanks.
    std::string part(static_cast<size_t>(s.length), ' ');
    const auto off = static_cast<size_t>(s.offset);
    if (off < rec.size()) part = std::string(rec.substr(off, static_cast<size_t>(s.length)));
    part.resize(static_cast<size_t>(s.length), ' ');
    k += part;
  }
  return k;
}

Status RecordFile::read(Op op, int keyno, std::string& key, std::string& rec, Lock lock) {
  if (open_ != Status::Ok) return open_;
  std::string data(static_cast<size_t>(def_.reclen), ' ');
  // The buffer is widened with blanks to the longest key, 255 bytes, since the manager also writes
  // the key it found into it.
  key.resize(255, ' ');
  Status st = call(withLock(op, lock), key, keyno, data);
  if (st == Status::Ok) {
    rec = std::move(data);
    key_ = key;
  }
  return st;
}

Status RecordFile::find(int keyno, std::string_view key, std::string& rec, Lock lock) {
  std::string k(key);
  return read(Op::GetEqual, keyno, k, rec, lock);
}

Status RecordFile::insert(const std::string& rec) {
  if (open_ != Status::Ok) return open_;
  std::string data = rec, key(255, ' ');
  return call(Op::Insert, key, 0, data);
}

Status RecordFile::update(const std::string& rec) {
  if (open_ != Status::Ok) return open_;
  std::string data = rec;
  return call(Op::Update, key_, 0, data);
}

Status RecordFile::remove() {
  if (open_ != Status::Ok) return open_;
  std::string data(static_cast<size_t>(def_.reclen), ' ');
  return call(Op::Delete, key_, 0, data);
}

Status RecordFile::position(int32_t& pos) {
  if (open_ != Status::Ok) return open_;
  std::string key(255, ' '), data(std::max(4, def_.reclen), ' ');
  const Status st = call(Op::GetPosition, key, 0, data);
  if (st == Status::Ok) pos = getI32(data, 0);
  return st;
}

Status RecordFile::readAt(int32_t pos, std::string& rec, Lock lock) {
  if (open_ != Status::Ok) return open_;
  std::string data(static_cast<size_t>(std::max(4, def_.reclen)), ' '), key(255, ' ');
  // The wanted position goes in as the first four bytes of the data buffer, which is why the
  // buffer has at least 4 bytes even for a shorter record.
  putI32(data, 0, pos);
  const Status st = call(withLock(Op::GetDirect, lock), key, 0, data);
  if (st == Status::Ok) {
    rec = std::move(data);
    key_ = key;
  }
  return st;
}

Status RecordFile::unlock() {
  if (open_ != Status::Ok) return open_;
  std::string key(255, ' '), data;
  return call(Op::Unlock, key, 0, data);
}

Status beginTransaction() {
  return plainCall(Op::BeginTransaction);
}
Status endTransaction() {
  return plainCall(Op::EndTransaction);
}
Status abortTransaction() {
  return plainCall(Op::AbortTransaction);
}

}  // namespace orv
