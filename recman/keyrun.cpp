#include "recman/keyrun.h"

#include <algorithm>

namespace orv {
namespace {

// A fresh fill asks for one record when the run before it gave only the answer it was read
// for, else for a few; each fill that goes on asks for twice the last, up to a bound, and the
// run keeps at most MaxRows records, letting go of those at the other end (a fill bringing more
// keeps all of its own).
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
  auto below = [&](size_t i) { return compareAt(at(i).k, at(i).o, p) < 0; };
  // Walking on from the record last given is the common case.
  if (given_ < n_ && below(given_) && (given_ + 1 == n_ || !below(given_ + 1))) return given_ + 1;
  size_t lo = 0, hi = n_;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (below(mid))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

KeyRun::Answer KeyRun::answer(const SeekPlan& p, RecRow& row) {
  if (!valid_) return Answer::Unknown;
  size_t i;
  if (p.forward && given_ < n_ && p.at.edge == PathPoint::Inside &&
      at(given_).o + 1 == p.at.o && at(given_).k == p.at.k) {
    // Get Next from the record last given: the one after it.
    i = given_ + 1;
    if (i == n_) return hi_.edge == PathPoint::Top ? Answer::None : Answer::Unknown;
  } else if (p.forward) {
    if (comparePoints(lo_, p.at) > 0) return Answer::Unknown;
    i = firstAtLeast(p.at);
    if (i == n_) return hi_.edge == PathPoint::Top ? Answer::None : Answer::Unknown;
    if (p.equal && at(i).k != p.at.k) return Answer::None;
  } else {
    if (comparePoints(p.at, hi_) > 0) return Answer::Unknown;
    i = firstAtLeast(p.at);
    if (i == 0) return lo_.edge == PathPoint::Bottom ? Answer::None : Answer::Unknown;
    --i;
  }
  const RecRow& r = at(i);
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
  return valid_ && given_ < n_ && at(given_).id == id ? &at(given_) : nullptr;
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

RecRow& KeyRun::slot(const Fill& f) {
  if (n_ == ring_.size()) {
    // Full: the ring grows, its records in path order from the first slot on.
    std::vector<RecRow> bigger(std::max<size_t>(16, ring_.size() * 2));
    for (size_t i = 0; i < n_; ++i) bigger[i] = std::move(at(i));
    ring_.swap(bigger);
    head_ = 0;
  }
  ++n_;
  if (f.forward) return at(n_ - 1);
  head_ = (head_ + ring_.size() - 1) % ring_.size();
  if (given_ != SIZE_MAX) ++given_;
  return at(0);
}

void KeyRun::done(const Fill& f, int got) {
  bool end = got < f.limit;
  if (f.forward)
    hi_ = end || n_ == 0 ? PathPoint{PathPoint::Top, "", 0} : after(at(n_ - 1));
  else
    lo_ = end || n_ == 0 ? PathPoint{PathPoint::Bottom, "", 0} : placeOf(at(0));
  valid_ = true;
  // Only records read before this fill are let go: the answer it was read for is among its own,
  // however many it brought.
  const size_t drop = n_ > MaxRows ? std::min(n_ - MaxRows, n_ - size_t(std::max(got, 0))) : 0;
  if (drop == 0) return;
  // The stretch held whole ends at the records let go, not at the last kept: the point the fill
  // was read for may lie between the two.
  n_ -= drop;
  if (f.forward) {
    lo_ = after(at(drop - 1));
    head_ = (head_ + drop) % ring_.size();
    given_ = given_ != SIZE_MAX && given_ >= drop ? given_ - drop : SIZE_MAX;
  } else {
    hi_ = placeOf(at(n_));
    if (given_ != SIZE_MAX && given_ >= n_) given_ = SIZE_MAX;
  }
}

void KeyRun::clear() {
  valid_ = false;
  head_ = n_ = 0;
  given_ = SIZE_MAX;
  hits_ = 0;
  lo_ = {PathPoint::Bottom, "", 0};
  hi_ = {PathPoint::Top, "", 0};
}

}  // namespace orv
