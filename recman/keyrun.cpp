#include "recman/keyrun.h"

#include <algorithm>

namespace orv {
namespace {

// A fresh fill asks for one record when the run before it gave only the answer it was read
// for, else for a few; each fill that goes on asks for twice the last, up to a bound, and the
// run keeps at most MaxRows records, dropping those at the other end.
constexpr int FreshFew = 8, GrowFirst = 8, GrowMax = 256;
constexpr size_t MaxRows = 1024;

int compareAt(std::string_view k, int64_t o, const PathPoint& b) {
  if (b.edge != PathPoint::Inside) return -b.edge;
  if (int c = k.compare(b.k)) return c < 0 ? -1 : 1;
  return o < b.o ? -1 : o > b.o ? 1 : 0;
}

}  // namespace

int comparePoints(const PathPoint& a, const PathPoint& b) {
  if (a.edge != PathPoint::Inside || b.edge != PathPoint::Inside) return a.edge - b.edge;
  return compareAt(a.k, a.o, b);
}

SeekPlan planSeek(Seek how, std::string_view k, int64_t o) {
  SeekPlan p;
  p.at.k.assign(k);
  switch (how) {
    case Seek::Equal:
      p.equal = true;
      p.at.o = BeforeAll;
      break;
    case Seek::GreaterOrEqual:
      p.at.o = BeforeAll;
      break;
    case Seek::Greater:
      p.at.o = AfterAll;
      break;
    case Seek::Less:
      p.forward = false;
      p.at.o = BeforeAll;
      break;
    case Seek::LessOrEqual:
      p.forward = false;
      p.at.o = AfterAll;
      break;
    case Seek::First:
      p.at = {PathPoint::Bottom, "", 0};
      break;
    case Seek::Last:
      p.forward = false;
      p.at = {PathPoint::Top, "", 0};
      break;
    case Seek::Next:
      p.at.o = o + 1;
      break;
    case Seek::Previous:
      p.forward = false;
      p.at.o = o;
      break;
  }
  return p;
}

PathPoint KeyRun::placeOf(const RecRow& r) {
  return {PathPoint::Inside, r.k, r.o};
}

PathPoint KeyRun::after(const RecRow& r) {
  return {PathPoint::Inside, r.k, r.o + 1};
}

size_t KeyRun::firstAtLeast(const PathPoint& p) const {
  auto below = [&](size_t i) { return compareAt(rows_[i].k, rows_[i].o, p) < 0; };
  // Walking on from the record last given is the common case.
  if (given_ < rows_.size() && below(given_) &&
      (given_ + 1 == rows_.size() || !below(given_ + 1)))
    return given_ + 1;
  auto it = std::partition_point(rows_.begin(), rows_.end(), [&](const RecRow& r) {
    return compareAt(r.k, r.o, p) < 0;
  });
  return size_t(it - rows_.begin());
}

KeyRun::Answer KeyRun::answer(const SeekPlan& p, RecRow& row) {
  if (!valid_) return Answer::Unknown;
  size_t i;
  if (p.forward) {
    if (comparePoints(lo_, p.at) > 0) return Answer::Unknown;
    i = firstAtLeast(p.at);
    if (i == rows_.size()) return hi_.edge == PathPoint::Top ? Answer::None : Answer::Unknown;
    if (p.equal && rows_[i].k != p.at.k) return Answer::None;
  } else {
    if (comparePoints(p.at, hi_) > 0) return Answer::Unknown;
    i = firstAtLeast(p.at);
    if (i == 0) return lo_.edge == PathPoint::Bottom ? Answer::None : Answer::Unknown;
    --i;
  }
  const RecRow& r = rows_[i];
  row.id = r.id;
  row.ver = r.ver;
  row.data.assign(r.data);
  row.k.assign(r.k);
  row.o = r.o;
  given_ = i;
  ++hits_;
  return Answer::Found;
}

const RecRow* KeyRun::lastGiven(int64_t id) const {
  return valid_ && given_ < rows_.size() && rows_[given_].id == id ? &rows_[given_] : nullptr;
}

KeyRun::Fill KeyRun::fillFor(const SeekPlan& p) {
  bool inside = valid_ && comparePoints(lo_, p.at) <= 0 && comparePoints(p.at, hi_) <= 0;
  if (inside && p.forward && hi_.edge != PathPoint::Top) {
    int n = grow_;
    grow_ = std::min(grow_ * 2, GrowMax);
    return {true, hi_, n};
  }
  if (inside && !p.forward && lo_.edge != PathPoint::Bottom) {
    int n = grow_;
    grow_ = std::min(grow_ * 2, GrowMax);
    return {false, lo_, n};
  }
  int n = hits_ > 1 ? FreshFew : 1;
  clear();
  if (p.forward)
    lo_ = p.at;
  else
    hi_ = p.at;
  grow_ = GrowFirst;
  return {p.forward, p.at, n};
}

RecRow KeyRun::spare() {
  if (spare_.empty()) return {};
  RecRow r = std::move(spare_.back());
  spare_.pop_back();
  return r;
}

void KeyRun::add(const Fill& f, RecRow&& row) {
  if (f.forward) {
    rows_.push_back(std::move(row));
  } else {
    rows_.push_front(std::move(row));
    if (given_ != SIZE_MAX) ++given_;
  }
}

void KeyRun::done(const Fill& f, int got) {
  bool end = got < f.limit;
  if (f.forward)
    hi_ = end || rows_.empty() ? PathPoint{PathPoint::Top, "", 0} : after(rows_.back());
  else
    lo_ = end || rows_.empty() ? PathPoint{PathPoint::Bottom, "", 0} : placeOf(rows_.front());
  valid_ = true;
  if (rows_.size() <= MaxRows) return;
  size_t drop = rows_.size() - MaxRows;
  for (size_t i = 0; i < drop && spare_.size() < MaxRows; ++i)
    spare_.push_back(std::move(f.forward ? rows_[i] : rows_[rows_.size() - 1 - i]));
  if (f.forward) {
    rows_.erase(rows_.begin(), rows_.begin() + long(drop));
    lo_ = placeOf(rows_.front());
    given_ = given_ != SIZE_MAX && given_ >= drop ? given_ - drop : SIZE_MAX;
  } else {
    rows_.erase(rows_.end() - long(drop), rows_.end());
    hi_ = after(rows_.back());
    if (given_ != SIZE_MAX && given_ >= rows_.size()) given_ = SIZE_MAX;
  }
}

void KeyRun::clear() {
  valid_ = false;
  for (RecRow& r : rows_)
    if (spare_.size() < MaxRows) spare_.push_back(std::move(r));
  rows_.clear();
  given_ = SIZE_MAX;
  hits_ = 0;
  lo_ = {PathPoint::Bottom, "", 0};
  hi_ = {PathPoint::Top, "", 0};
}

}  // namespace orv
