#include "print/keyrange.h"

#include <algorithm>
#include <cstdlib>

namespace orv::print {
namespace {

bool isNumber(const std::string& s) {
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0';
}

bool plainDigits(const std::string& s) {
  return !s.empty() && s.size() <= 15 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int digitsOf(long long v) {
  int n = 1;
  while (v >= 10) v /= 10, ++n;
  return n;
}

// Whether the keys of a reach at least as far as those of b.
bool endsLater(const KeyStretch& a, const KeyStretch& b) {
  if (a.last.empty() || b.last.empty()) return a.last.empty();
  const size_t n = std::min(a.last.size(), b.last.size());
  const int c = a.last.compare(0, n, b.last, 0, n);
  // Of two ends alike as far as the shorter goes, the shorter reaches further.
  return c != 0 ? c > 0 : a.last.size() <= b.last.size();
}

// Whether a key beginning with first lies within the keys of s.
bool reaches(const KeyStretch& s, const std::string& first) {
  return s.last.empty() || first.compare(0, s.last.size(), s.last) <= 0;
}

}  // namespace

int compareNumbers(const std::string& a, const std::string& b) {
  if (isNumber(a) && isNumber(b)) {
    const double x = std::strtod(a.c_str(), nullptr), y = std::strtod(b.c_str(), nullptr);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return a.compare(b);
}

std::optional<std::vector<KeyStretch>> rangeStretches(const std::string& from,
                                                      const std::string& to, int width) {
  if (from.empty() && to.empty()) return std::nullopt;
  std::vector<KeyStretch> out;
  const bool numbers = (from.empty() || isNumber(from)) && (to.empty() || isNumber(to));
  const bool texts = (from.empty() || !isNumber(from)) && (to.empty() || !isNumber(to));
  if (texts) {
    out.push_back({from, to});
    return out;
  }
  if (!numbers || !(from.empty() || plainDigits(from)) || !(to.empty() || plainDigits(to)))
    return std::nullopt;
  // A number in range is, written in digits, of a width between those of the bounds, after
  // any leading zeros: one stretch for each width and each count of zeros the key has room
  // for. A point or more digits after it keep it in its stretch. An invoice number that is
  // text compares with the bounds as text: one stretch more, empty when they are out of
  // order as text.
  if (from.empty() || to.empty() || from <= to) out.push_back({from, to});
  const long long lo = from.empty() ? 0 : std::atoll(from.c_str());
  const long long hi = to.empty() ? -1 : std::atoll(to.c_str());
  long long ten = 1;
  for (int w = 1; w <= width && w <= 15; ++w, ten *= 10) {
    if (w < digitsOf(lo) || (hi >= 0 && w > digitsOf(hi))) continue;
    const long long a = std::max(lo, w == 1 ? 0 : ten), b = hi < 0 ? ten * 10 - 1 : std::min(hi, ten * 10 - 1);
    if (a > b) continue;
    const std::string sa = std::to_string(a), sb = std::to_string(b);
    for (int zeros = 0; zeros + w <= width; ++zeros) {
      const std::string z(size_t(zeros), '0');
      out.push_back({z + std::string(size_t(w) - sa.size(), '0') + sa,
                     z + std::string(size_t(w) - sb.size(), '0') + sb});
    }
  }
  std::sort(out.begin(), out.end(),
            [](const KeyStretch& x, const KeyStretch& y) { return x.first < y.first; });
  std::vector<KeyStretch> merged;
  for (KeyStretch& s : out) {
    if (!merged.empty() && reaches(merged.back(), s.first)) {
      if (endsLater(s, merged.back())) merged.back().last = s.last;
    } else {
      merged.push_back(std::move(s));
    }
  }
  return merged;
}

}  // namespace orv::print
