// The records of a file whose key path 0 keeps records of the same key in the order they were
// written, taken in that order key by key, as another file's records ask for them: a few
// records of each key are read ahead, so that every record is read once and the memory grows
// with the keys asked for, not with the records.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "reports/recfile.h"

namespace orv {

class Chains {
 public:
  // keyLen: the length of key 0, from the record's start; batch: how many records of a key
  // are read ahead at a time beyond those looked at (memory: keys x batch records).
  Chains(RecFile& file, size_t keyLen, size_t batch = kLookahead / 2)
      : f_(file), keyLen_(keyLen), batch_(batch) {}

  // The next record of key that same accepts, among the next kLookahead not yet taken; those
  // passed over on the way go to skipped with this take's tag. True with rec
  // the record taken; tag marks it as taken by the caller's run.
  using Skipped = std::function<void(std::string_view rec, int tag)>;
  // reach: how many of the records not yet taken may be looked at (1: only the next); records
  // that foreign accepts are none of the caller's, passed over without counting.
  using Test = std::function<bool(std::string_view)>;
  bool take(std::string_view key, const Test& same, int tag, const Skipped& skipped,
            std::string& rec, size_t reach = kLookahead, const Test& foreign = nullptr);

  // Every record never taken: those after the last one taken of each key asked for (with that
  // take's tag), and all of the keys never asked for (tag -1), in key order.
  void rest(const Skipped& left);

  static constexpr size_t kLookahead = 32;

 private:
  // Records read and not yet taken, oldest first, one after the other in one buffer (the
  // records of a file have one length); the room goes once they are all taken, so that a key
  // whose records are used up costs next to nothing.
  class Ahead {
   public:
    size_t size() const { return len_ ? (recs_.size() - head_) / len_ : 0; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](size_t i) const {
      return std::string_view(recs_).substr(head_ + i * len_, len_);
    }
    std::string_view front() const { return (*this)[0]; }
    void push_back(std::string_view r) {
      len_ = r.size();
      recs_.append(r);
    }
    // Gives up the room of the records taken, before more are read.
    void compact() {
      recs_.erase(0, head_);
      head_ = 0;
    }
    void pop_front() {
      head_ += len_;
      if (head_ >= recs_.size()) clear();
    }
    void clear() {
      std::string().swap(recs_);
      head_ = 0;
    }

   private:
    std::string recs_;
    size_t head_ = 0, len_ = 0;
  };
  struct Chain {
    Ahead ahead;          // read, not yet taken
    uint32_t resume = 0;  // position of the last record read
    bool started = false, ended = false;
    int tag = -1;
  };
  void fill(std::string_view key, Chain& c, size_t want);
  RecFile& f_;
  size_t keyLen_, batch_;
  // The chain whose last fill left the file at its last record, or true when the last fill
  // ended on the first record of the next key.
  const Chain* at_ = nullptr;
  bool atNextKey_ = false;
  std::map<std::string, Chain, std::less<>> chains_;
};

}  // namespace orv
