// Records of one length gathered by a report and given back in the order of their first bytes,
// in a room of fixed size whatever their number: full rooms are sorted and written to a
// temporary file, and read back merged.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class Spill {
 public:
  // Records of size bytes ordered by their first keySize bytes (0: in the order added).
  Spill(size_t size, size_t keySize, size_t room = kRoom);
  ~Spill();
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;

  // Adds a record of size bytes; a temporary file that cannot be written is kept in error().
  void add(std::string_view rec);
  // Ends the adding; next() then gives the records in key order, those of one key in the order
  // added.
  void finish();
  // The next record, or an empty view at the end (and after a failure).
  std::string_view next();
  const std::string& error() const { return error_; }

  static constexpr size_t kRoom = 256 * 1024;
  static constexpr size_t kBlock = 16 * 1024;  // of a room written at a time

 private:
  // The first sixteen bytes of a key as two numbers that order as the bytes do, so that most
  // comparisons need no more.
  struct Lead {
    uint64_t a = 0, b = 0;
  };
  Lead leadOf(const char* rec) const;
  // a's key against b's: negative, zero or positive.
  int compare(const Lead& la, const char* a, const Lead& lb, const char* b) const;
  // A sorted run in the temporary file, read a piece at a time.
  struct Run {
    long at, end;  // what is left of it in the file
    std::string piece;
    size_t pos = 0;
    Lead lead;  // of the record at pos
  };
  void sortRoom();
  void writeRoom();
  bool refill(Run& r);
  // Run a's next record comes after run b's (ties: the later run after).
  bool after(size_t a, size_t b) const;
  void failed(const char* what);

  size_t size_, keySize_, room_, piece_ = 0;
  std::string recs_;  // records added, not yet written
  struct Sorted {
    Lead lead;
    uint32_t at;
  };
  std::vector<Sorted> order_;  // those records in key order
  size_t given_ = 0;           // of them, those given, when none were written
  std::FILE* file_ = nullptr;
  long written_ = 0;
  std::vector<long> runEnds_;
  std::vector<Run> runs_;
  std::vector<size_t> heap_;  // the runs with records left, the least on top
  std::string current_;       // the record next() gave
  std::string error_;
};

}  // namespace orv
