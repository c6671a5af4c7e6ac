// Records of a key path read ahead: a run of consecutive records with the stretch of the path
// it holds whole, so that the reads falling inside that stretch need not ask the database. A
// run is good only while the file is as it was when read; the store that fills it says when.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recman/recstore.h"

namespace orv {

// A place on a key path: at a record's (key image, order), or between records. Orders
// BeforeAll and AfterAll stand before and after every record of an image; Bottom and Top
// before and after every record of the path.
constexpr int64_t BeforeAll = INT64_MIN, AfterAll = INT64_MAX;
struct PathPoint {
  enum Edge : int8_t { Bottom = -1, Inside = 0, Top = 1 };
  Edge edge = Inside;
  std::string k;
  int64_t o = 0;
};
// Negative, zero or positive as a stands before, at or after b.
int comparePoints(const PathPoint& a, const PathPoint& b);

// A seek as a look from a point: the first record at or after it (forward), or the last
// record before it; equal: the record found must have the key image asked for.
struct SeekPlan {
  bool forward = true;
  bool equal = false;
  PathPoint at;
};
// The plan of seek how from (k, o) (Next and Previous from a record's place).
SeekPlan planSeek(Seek how, std::string_view k, int64_t o);

class KeyRun {
 public:
  enum class Answer { Found, None, Unknown };
  // The answer of plan p when the run holds it: Found (row gets a copy), None (no record
  // there: 4 or 9), or Unknown (the database must be asked).
  Answer answer(const SeekPlan& p, RecRow& row);
  // The record of id that the run last gave, while the run still holds it; else null.
  const RecRow* lastGiven(int64_t id) const;

  // A read from the database for plan p: where it starts, and how many records it asks for.
  // It goes on from the run's end (or start, backward) when p lies in the run's stretch or
  // just beyond it, so that the run grows; else the run starts afresh at p.
  struct Fill {
    bool forward;
    PathPoint from;
    int limit;
  };
  Fill fillFor(const SeekPlan& p);
  // The records read for fill f, in the order read (descending when backward), each read into
  // the slot given for it (a record the run has let go, its buffers kept), then done: got <
  // f.limit says the read reached the path's end.
  RecRow& slot(const Fill& f);
  void done(const Fill& f, int got);

  // Forgets every record; the run starts afresh at its next fill.
  void clear();
  bool empty() const { return !valid_; }

  // The store's mark of the file as the run was read (it changes with every commit and
  // write that could change the file); the store clears the run when it no longer matches.
  uint64_t stamp = 0;

 private:
  static PathPoint placeOf(const RecRow& r);
  static PathPoint after(const RecRow& r);
  // First record at or after p, or size().
  size_t firstAtLeast(const PathPoint& p) const;
  // The run's records in path order are the ring's slots from head_ on, n_ of them.
  RecRow& at(size_t i) { return ring_[(head_ + i) % ring_.size()]; }
  const RecRow& at(size_t i) const { return ring_[(head_ + i) % ring_.size()]; }
  size_t size() const { return n_; }

  bool valid_ = false;
  PathPoint lo_, hi_;  // every record of the path in [lo_, hi_) is in the run
  std::vector<RecRow> ring_;
  size_t head_ = 0, n_ = 0;
  size_t given_ = SIZE_MAX;  // index of the record last given
  int grow_ = 0;             // records the next fill that goes on asks for
  int hits_ = 0;             // answers since the last fresh fill
};

}  // namespace orv
