/*
 * Reads a record file through BTRV, with key_ and data_ as the buffers its calls share. A
 * successful open learns the record length, to which first, next and find size data_ before
 * reading. keyno_ remembers the key path last used, along which next continues.
 */
#include "reports/recfile.h"

#include "base/bytes.h"
#include "recman/btrv.h"
#include "recman/recdef.h"

namespace orv {

Status RecFile::call(OpCode op, int keyno) {
  Status st = Status::Ok;
  BTRV(op, st, key_, keyno, data_, fileno_, 0);
  return st;
}

Status RecFile::open(const std::string& path) {
  close();
  key_ = path + '\0';
  data_.assign(1, '\0');  // no owner name
  if (Status st = call(Op::Open, -2); st != Status::Ok) return st;
  // Set before Stat, so that close() really closes the file if Stat fails.
  open_ = true;
  key_.assign(64, ' ');
  data_.assign(16 + 16 * 256, ' ');
  if (Status st = call(Op::Stat, 0); st != Status::Ok) {
    close();
    return st;
  }
  reclen_ = static_cast<size_t>(static_cast<uint16_t>(getI16(data_, 0)));
  records_ = statRecords(data_);
  data_.assign(reclen_, ' ');
  return Status::Ok;
}

void RecFile::close() {
  if (!open_) return;
  open_ = false;
  key_.assign(64, ' ');
  (void)call(Op::Close, 0);
}

Status RecFile::first(int keyno) {
  keyno_ = keyno;
  key_.assign(255, ' ');
  data_.resize(reclen_);
  return call(Op::GetFirst, keyno);
}

Status RecFile::next() {
  data_.resize(reclen_);
  return call(Op::GetNext, keyno_);
}

Status RecFile::find(Op op, std::string_view key, int keyno) {
  keyno_ = keyno;
  key_.assign(key);
  key_.resize(255, ' ');
  data_.resize(reclen_);
  return call(op, keyno);
}

uint32_t RecFile::position() {
  // The position comes back in data_ too, so the record is set aside and restored for rec(). A
  // failed call gives 0.
  std::string keep = data_;
  data_.assign(4, '\0');
  Status st = call(Op::GetPosition, keyno_);
  uint32_t pos = st == Status::Ok ? static_cast<uint32_t>(getI32(data_, 0)) : 0;
  data_ = std::move(keep);
  return pos;
}

Status RecFile::direct(uint32_t pos, int keyno) {
  keyno_ = keyno;
  data_.assign(reclen_ < 4 ? 4 : reclen_, '\0');
  putI32(data_, 0, static_cast<int32_t>(pos));
  Status st = call(Op::GetDirect, keyno);
  data_.resize(reclen_);
  return st;
}

}  // namespace orv
