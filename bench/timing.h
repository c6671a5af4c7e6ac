// Repeated runs of one side of a comparison: each run's seconds kept, the best and the median
// shown, so that the machine's other work weighs on a ratio as little as it can.
#pragma once
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace orv::bench {

class Runs {
 public:
  void add(double seconds) { t_.push_back(seconds); }
  double min() const { return t_.empty() ? 0 : *std::min_element(t_.begin(), t_.end()); }
  double median() const {
    if (t_.empty()) return 0;
    std::vector<double> s = t_;
    std::sort(s.begin(), s.end());
    return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
  }
  size_t size() const { return t_.size(); }
  // "min 0.123 s, median 0.130 s (5 runs)"
  std::string text() const {
    char b[80];
    std::snprintf(b, sizeof b, "min %.3f s, median %.3f s (%zu runs)", min(), median(), size());
    return b;
  }

 private:
  std::vector<double> t_;
};

}  // namespace orv::bench
