/*
 * Works out the figures of a posting from values and record images handed in, and keeps no state
 * between calls. costLayers reaches the cost layers and the history only through the LayerFile and
 * the callback it is given, and returns its amount unrounded. usageRecord then books such an
 * amount into period sums, rounding each with RND2 and finding the month with textValue.
 */
#include "postdata/postcalc.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "base/bytes.h"

namespace orv {

double RND2(double x) {
  double sign = x > 0 ? 1 : (x < 0 ? -1 : 0);
  // trunc cuts towards zero, so the half must carry the sign of x: 2.346 gives 235.1, then 2.35,
  // and -2.346 gives -2.35.
  return std::trunc(x * 100 + sign * 0.5) / 100;
}

double textValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  auto digits = [&] {
    size_t from = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i > from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool any = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    any = digits() || any;
  }
  if (!any) return 0;
  // An exponent counts only when digits follow it.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    // The place of the E is kept so that reading can fall back to it: "12E+" ends after "12" and
    // gives 12.
    size_t mark = i++;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) i = mark;
  }
  return std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
}

void applyWidthRule(Arr1<int, 5>& width) {
  // Segments 1 and 5 are never changed: widths 4,0,3,2,5 become 4,0,0,0,5.
  for (int s = 2; s <= 4; ++s)
    if (width[s] == 0)
      for (int t = s; t <= 4; ++t) width[t] = 0;
}

std::string fmtJobKey(std::string_view job, const Arr1<int, 5>& width) {
  std::string j(25, ' ');
  size_t p = 0, c = 0;
  for (int s = 1; s <= 5; ++s) {
    size_t w = width[s] > 0 ? static_cast<size_t>(width[s]) : 0;
    for (size_t k = 0; k < w && p + k < job.size() && c + k < j.size(); ++k) j[c + k] = job[p + k];
    // The blank is counted for a segment of width 0 too: widths 3,0,2 turn "ABCDE" into "ABC", two
    // blanks and "DE".
    p += w, c += w + 1;
  }
  return j;
}

double costLayers(bool lifo, double q, double unitCost, LayerFile& layers,
                  const std::function<void(double, double)>& history) {
  double rem = q, amt = 0;
  for (;;) {
    std::optional<Layer> l = layers.find(lifo);
    if (!l) {
      history(rem, unitCost);
      return amt + unitCost * rem;
    }
    // A layer no larger than the remainder is used up whole. For 10 units against layers of 4 at
    // 2.00 and 8 at 3.00, the first is removed, the second rewritten to 2, and the amount is 8 +
    // 18 = 26.
    if (l->qty <= rem) {
      layers.remove();
      rem -= l->qty;
      history(l->qty, l->cost);
      amt += l->cost * l->qty;
      continue;
    }
    layers.rewrite(RND2(l->qty - rem));
    history(rem, l->cost);
    return amt + l->cost * rem;
  }
}

std::string usageRecord(const std::optional<std::string>& rec, std::string_view itemLoc,
                        std::string_view date, double q, double amt, size_t reclen) {
  std::string r;
  if (rec) {
    r = *rec;
  } else {
    r.assign(reclen, ' ');
    putText(r, kItemLoc, itemLoc);
    // A new record's numbers start at zero, not as blanks read as numbers.
    for (int p = 1; p <= 13; ++p) {
      size_t at = usagePeriod(p);
      putF64(r, at + kPeriodQty, 0), putF64(r, at + kPeriodCost, 0);
      for (size_t f = 0; f < 3; ++f) putF32(r, at + kPeriodFigures + 4 * f, 0);
      putF64(r, at + kPeriodDouble, 0);
    }
    putF64(r, kUsageFinal, 0);
  }
  putText(r, usageDate(1), kUsageDateLen, date), putText(r, usageDate(2), kUsageDateLen, date);
  auto add = [&](int p) {
    size_t qty = usagePeriod(p) + kPeriodQty, cost = usagePeriod(p) + kPeriodCost;
    putF64(r, qty, RND2(getF64(r, qty) + q));
    putF64(r, cost, RND2(getF64(r, cost) + amt));
  };
  // A date without a month 1..12 counts only towards the year to date.
  double month = textValue(date.substr(0, std::min<size_t>(2, date.size())));
  if (month >= 1 && month <= 12 && month == std::floor(month)) add(static_cast<int>(month));
  add(13);
  return r;
}

}  // namespace orv
