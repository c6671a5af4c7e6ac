// A record file read by a report: opened read-only on a position block of its own, read in the
// order of a key, with the position of a record kept to come back to it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "recman/btcodes.h"

namespace orv {

class RecFile {
 public:
  explicit RecFile(int fileno) : fileno_(fileno) {}
  ~RecFile() { close(); }
  RecFile(const RecFile&) = delete;
  RecFile& operator=(const RecFile&) = delete;

  // Opens the file at a DOS path for reading; Ok, or the status that refused it (the file is
  // then closed).
  Status open(const std::string& path);
  void close();
  bool isOpen() const { return open_; }
  size_t records() const { return records_; }

  // Reads by key path keyno: Ok and rec() holds the record; 9 at the end, 4 when none is found
  // (rec() is then the last record read).
  Status first(int keyno = 0);
  Status next();
  Status find(Op op, std::string_view key, int keyno = 0);
  // The stable position of the record last read, and that record read again by it on path
  // keyno, from where next() goes on.
  uint32_t position();
  Status direct(uint32_t pos, int keyno = 0);

  const std::string& rec() const { return data_; }

 private:
  Status call(OpCode op, int keyno);
  int fileno_, keyno_ = 0;
  bool open_ = false;
  size_t reclen_ = 0, records_ = 0;
  std::string key_, data_;
};

}  // namespace orv
