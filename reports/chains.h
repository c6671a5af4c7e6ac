// The records of a file whose key path 0 keeps records of the same key in the order they were
// written, taken in that order key by key, as another file's records ask for them: a few
// records of each key are read ahead, so that every record is read once and the memory grows
// with the keys asked for, not with the records.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "reports/recfile.h"

namespace orv {

class Chains {
 public:
  // keyLen: the length of key 0, from the record's start.
  Chains(RecFile& file, size_t keyLen) : f_(file), keyLen_(keyLen) {}

  // The next record of key that same accepts, among the next kLookahead not yet taken; those
  // passed over on the way go to skipped with this take's tag. True with rec
  // the record taken; tag marks it as taken by the caller's run.
  using Skipped = std::function<void(const std::string& rec, int tag)>;
  // reach: how many of the records not yet taken may be looked at (1: only the next); records
  // that foreign accepts are none of the caller's, passed over without counting.
  using Test = std::function<bool(const std::string&)>;
  bool take(const std::string& key, const Test& same, int tag, const Skipped& skipped,
            std::string& rec, size_t reach = kLookahead, const Test& foreign = nullptr);

  // Every record never taken: those after the last one taken of each key asked for (with that
  // take's tag), and all of the keys never asked for (tag -1), in key order.
  void rest(const Skipped& left);

  static constexpr size_t kLookahead = 32;

 private:
  struct Chain {
    std::deque<std::string> ahead;  // read, not yet taken
    uint32_t resume = 0;            // position of the last record read
    bool started = false, ended = false;
    int tag = -1;
  };
  void fill(const std::string& key, Chain& c, size_t want);
  RecFile& f_;
  size_t keyLen_;
  std::map<std::string, Chain> chains_;
};

}  // namespace orv
