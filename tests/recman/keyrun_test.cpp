// Records read ahead on a key path: every seek answered through a run, filled from a sorted
// list as the database would fill it, against the seek worked out on the whole list.
#include "recman/keyrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace orv {
namespace {

struct Rec {
  std::string k;
  int64_t o;
  int64_t id;
};
bool before(const Rec& a, const std::string& k, int64_t o) {
  return a.k < k || (a.k == k && a.o < o);
}

// The record seek how from (k, o) finds on the whole path; null for none.
const Rec* oracle(const std::vector<Rec>& path, Seek how, const std::string& k, int64_t o) {
  auto first = [&](auto pred) -> const Rec* {
    auto it = std::find_if(path.begin(), path.end(), pred);
    return it == path.end() ? nullptr : &*it;
  };
  auto last = [&](auto pred) -> const Rec* {
    auto it = std::find_if(path.rbegin(), path.rend(), pred);
    return it == path.rend() ? nullptr : &*it;
  };
  switch (how) {
    case Seek::Equal:
      return first([&](const Rec& r) { return r.k == k; });
    case Seek::GreaterOrEqual:
      return first([&](const Rec& r) { return r.k >= k; });
    case Seek::Greater:
      return first([&](const Rec& r) { return r.k > k; });
    case Seek::Less:
      return last([&](const Rec& r) { return r.k < k; });
    case Seek::LessOrEqual:
      return last([&](const Rec& r) { return r.k <= k; });
    case Seek::First:
      return path.empty() ? nullptr : &path.front();
    case Seek::Last:
      return path.empty() ? nullptr : &path.back();
    case Seek::Next:
      return first([&](const Rec& r) { return !before(r, k, o) && !(r.k == k && r.o == o); });
    case Seek::Previous:
      return last([&](const Rec& r) { return before(r, k, o); });
  }
  return nullptr;
}

// What the database gives a fill: the records from its point on, in its direction.
void fill(const std::vector<Rec>& path, KeyRun& run, const KeyRun::Fill& f) {
  std::vector<const Rec*> got;
  auto at = [&](const Rec& r) { return comparePoints({PathPoint::Inside, r.k, r.o}, f.from); };
  if (f.forward) {
    for (const Rec& r : path)
      if (at(r) >= 0 && int(got.size()) < f.limit) got.push_back(&r);
  } else {
    for (auto it = path.rbegin(); it != path.rend(); ++it)
      if (at(*it) < 0 && int(got.size()) < f.limit) got.push_back(&*it);
  }
  for (const Rec* r : got) run.slot(f) = RecRow{r->id, 0, "d" + std::to_string(r->id), r->k, r->o};
  run.done(f, int(got.size()));
}

// Each path walked with fills as the run asks for them, and with fills raised to at least
// `least` records as a store may raise them, up to more than the most a run keeps.
TEST(KeyRun, EverySeekGivesWhatThePathHolds) {
  struct Case {
    bool dup;
    int least;
  };
  for (const Case walk : {Case{false, 0}, Case{true, 0}, Case{true, 1500}}) {
    const bool dup = walk.dup;
    SCOPED_TRACE(testing::Message() << "duplicates " << dup << ", fills of at least " << walk.least);
    std::mt19937 rnd(dup ? 11 : 7);
    // Images of two letters from a small alphabet, so that seeks land on, between and beyond
    // records; with duplicates, up to three records an image in the order given.
    std::vector<Rec> path;
    int64_t seq = 0;
    for (char a = 'b'; a <= 'y'; ++a)
      for (char b = 'b'; b <= 'y'; ++b)
        for (char c = 'b'; c <= 'y'; c += 8) {
          int n = dup ? int(rnd() % 4) : int(rnd() % 2);
          for (int i = 0; i < n; ++i)
            path.push_back({{a, b, c}, dup ? ++seq * 3 : 0, int64_t(path.size() + 1)});
        }
    KeyRun run;
    const Seek hows[] = {Seek::Equal, Seek::GreaterOrEqual, Seek::Greater, Seek::Less,
                         Seek::LessOrEqual, Seek::First, Seek::Last, Seek::Next, Seek::Previous};
    const Rec* at = nullptr;
    for (int step = 0; step < 40000; ++step) {
      // Mostly steps on from the record found, sometimes a seek anywhere, now and then the
      // run is forgotten as the store forgets it when the file changes; every other stretch
      // walks one way to the path's end, past the most a run keeps.
      const int stretch = step / 5000;
      Seek how = at && stretch % 2 ? (stretch % 4 == 1 ? Seek::Next : Seek::Previous)
                 : at && rnd() % 3 ? (rnd() % 4 ? Seek::Next : Seek::Previous)
                                   : hows[rnd() % 9];
      if (stretch % 2 == 0 && rnd() % 50 == 0) run.clear();
      std::string k{char('a' + rnd() % 26), char('a' + rnd() % 26), char('a' + rnd() % 26)};
      int64_t o = 0;
      if (how == Seek::Next || how == Seek::Previous) {
        if (!at) continue;
        k = at->k, o = at->o;
      }
      const Rec* want = oracle(path, how, k, o);
      SeekPlan plan = planSeek(how, k, o);
      RecRow row;
      KeyRun::Answer a = run.answer(plan, row);
      if (a == KeyRun::Answer::Unknown) {
        KeyRun::Fill f = run.fillFor(plan);
        f.limit = std::max(f.limit, walk.least);
        fill(path, run, f);
        a = run.answer(plan, row);
      }
      ASSERT_NE(a, KeyRun::Answer::Unknown) << "a fill leaves the answer known";
      ASSERT_EQ(a == KeyRun::Answer::Found, want != nullptr)
          << "step " << step << " seek " << int(how) << " from " << k << "," << o;
      at = want;
      if (!want) continue;
      ASSERT_EQ(row.id, want->id) << "step " << step << " seek " << int(how) << " from " << k;
      ASSERT_EQ(row.data, "d" + std::to_string(want->id));
      EXPECT_NE(run.lastGiven(want->id), nullptr);
    }
  }
}

}  // namespace
}  // namespace orv
