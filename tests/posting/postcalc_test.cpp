/*
 * Checks the arithmetic of a posting: rounding to cents, reading a number out of text, laying out
 * a job key, costing an issue from layers and updating a usage record. The costing test lends
 * costLayers a layer file kept in memory and a callback that collects the history lines, then
 * compares the amount, the history and the layers left.
 */
#include "postdata/postcalc.h"

#include <gtest/gtest.h>

#include <map>

#include "base/bytes.h"

namespace orv {
namespace {

// The double nearest to 2.675 lies slightly below it and must still give 2.68, so rounding the
// exact stored value, which yields 2.67, would fail.
TEST(Rnd2, RoundsToCentsHalvesAwayFromZero) {
  struct Case {
    double in, out;
  } cases[] = {{10.005 - 0.002, 10.00}, {-0.005, -0.01}, {0.005, 0.01}, {2.675, 2.68},
               {-2.675, -2.68},         {0, 0},          {7.0 - 5, 2},  {1e6 + 0.125, 1e6 + 0.13}};
  for (auto c : cases) EXPECT_DOUBLE_EQ(RND2(c.in), c.out) << c.in;
}

// Reading stops at the first character that cannot continue the number: 12X4 gives 12, and 1E
// gives 1 because its exponent has no digits. Text without a leading number gives 0.
TEST(TextValue, ReadsTheLeadingNumber) {
  struct Case {
    const char* in;
    double out;
  } cases[] = {{"       2.5", 2.5},
               {"  -2.5    ", -2.5},
               {"3", 3},
               {"", 0},
               {"ABC", 0},
               {"12X4", 12},
               {" .5", 0.5},
               {"-", 0},
               {"1E2", 100},
               {"1E", 1},
               {"05", 5},
               {"4 5", 4}};
  for (auto c : cases) EXPECT_DOUBLE_EQ(textValue(c.in), c.out) << '"' << c.in << '"';
}

TEST(JobKey, SegmentsStandApartByOneBlank) {
  Arr1<int, 5> w;
  w[1] = 5, w[2] = 3, w[3] = 3, w[4] = 0, w[5] = 0;
  // Widths 5, 3 and 3 cut 10045, PH1 and C07 from the key; with the blanks between them that makes
  // 13 characters, padded to 25.
  EXPECT_EQ(fmtJobKey("10045PH1C07         ", w), "10045 PH1 C07            ");
  // The width rule: a zero width clears the later ones up to segment 4, never segment 5.
  Arr1<int, 5> z;
  z[1] = 4, z[2] = 0, z[3] = 3, z[4] = 2, z[5] = 6;
  applyWidthRule(z);
  EXPECT_EQ((std::array{z[1], z[2], z[3], z[4], z[5]}), (std::array{4, 0, 0, 0, 6}));
  // An empty segment still adds its separating blank, so four blanks stand between ABCD and
  // segment 5.
  EXPECT_EQ(fmtJobKey("ABCDEFGHIJ", z), "ABCD    EFGHIJ           ");
  // Widths running past 25 characters are cut, never grown.
  Arr1<int, 5> big;
  big.fill(10);
  std::string j = fmtJobKey("ABCDEFGHIJKLMNOPQRST", big);
  EXPECT_EQ(j, "ABCDEFGHIJ KLMNOPQRST    ");
}

// Layers of one item and location by layer date, as the layer file's key orders them.
struct MemLayers : LayerFile {
  std::map<std::string, Layer> layers;
  // Date of the layer the last find returned; remove and rewrite act on it, so a find must come
  // before either.
  std::string last;
  // The dates are year first, so text order is age order: FIFO takes the first entry, LIFO the
  // last.
  std::optional<Layer> find(bool lifo) override {
    if (layers.empty()) return std::nullopt;
    auto it = lifo ? std::prev(layers.end()) : layers.begin();
    last = it->first;
    return it->second;
  }
  void remove() override { layers.erase(last); }
  void rewrite(double qty) override { layers[last].qty = qty; }
};

struct Hist {
  double units, cost;
  bool operator==(const Hist&) const = default;
};

TEST(LayerCosting, CasesOfIssueAndReturn) {
  struct Case {
    const char* what;
    bool lifo;
    double q;
    std::map<std::string, Layer> before, after;
    std::vector<Hist> hist;
    double amt;
  };
  Layer a{"890101", 5, 2.0}, b{"900101", 10, 3.0};
  // An issue goes on until it meets a layer holding more than is still wanted. Issuing 8 by FIFO
  // takes 5 at 2.00, removes that layer, then takes 3 at 3.00 and leaves 7, for 19.00. A layer
  // used up exactly does not end it, hence the history line of 0 units. A negative quantity ends
  // at the first layer.
  Case cases[] = {
      {"fifo 5 and 10, issue 8",
       false,
       8,
       {{"890101", a}, {"900101", b}},
       {{"900101", {"900101", 7, 3.0}}},
       {{5, 2.0}, {3, 3.0}},
       5 * 2.0 + 3 * 3.0},
      {"lifo takes the highest date",
       true,
       8,
       {{"890101", a}, {"900101", b}},
       {{"890101", a}, {"900101", {"900101", 2, 3.0}}},
       {{8, 3.0}},
       24},
      {"more than all layers: the rest at unit cost",
       false,
       20,
       {{"890101", a}, {"900101", b}},
       {},
       {{5, 2.0}, {10, 3.0}, {5, 4.5}},
       10 + 30 + 22.5},
      {"layer used up exactly, a further layer gets 0 units",
       false,
       5,
       {{"890101", a}, {"900101", b}},
       {{"900101", b}},
       {{5, 2.0}, {0, 3.0}},
       10},
      {"last layer used up exactly: 0 units at unit cost",
       false,
       5,
       {{"890101", a}},
       {},
       {{5, 2.0}, {0, 4.5}},
       10},
      {"no layers", true, 2, {}, {}, {{2, 4.5}}, 9},
      {"a return adds to the layer found",
       false,
       -2.5,
       {{"890101", a}},
       {{"890101", {"890101", 7.5, 2.0}}},
       {{-2.5, 2.0}},
       -5},
      {"layer remainder rounded to cents",
       false,
       0.333,
       {{"890101", {"890101", 1, 1.0}}},
       {{"890101", {"890101", 0.67, 1.0}}},
       {{0.333, 1.0}},
       0.333},
  };
  for (auto& c : cases) {
    MemLayers m;
    m.layers = c.before;
    std::vector<Hist> hist;
    // 4.5 is the unit cost for what no layer covers: issuing 20 against 15 in layers leaves 5 at
    // 4.5, or 22.5.
    double amt = costLayers(c.lifo, c.q, 4.5, m, [&](double u, double k) {
      hist.push_back({u, k});
    });
    EXPECT_DOUBLE_EQ(amt, c.amt) << c.what;
    EXPECT_EQ(hist, c.hist) << c.what;
    // The count is checked first because looking up a date with [] below would add a missing
    // layer.
    ASSERT_EQ(m.layers.size(), c.after.size()) << c.what;
    for (auto& [d, l] : c.after) {
      EXPECT_DOUBLE_EQ(m.layers[d].qty, l.qty) << c.what << " layer " << d;
    }
  }
}

TEST(Usage, MonthPeriodAndYearToDate) {
  std::string itemLoc = "WIDGET-100        MAIN ";
  std::string fresh = usageRecord(std::nullopt, itemLoc, "052391", 3, 7.5);
  ASSERT_EQ(fresh.size(), kUsageLen);
  EXPECT_EQ(fresh.substr(0, 23), itemLoc);
  EXPECT_EQ(fresh.substr(usageDate(1), 12), "052391052391");
  EXPECT_EQ(fresh.substr(usageDate(3), 24), std::string(24, ' '));
  for (int p = 1; p <= 13; ++p) {
    double qty = (p == 5 || p == 13) ? 3 : 0, cost = (p == 5 || p == 13) ? 7.5 : 0;
    EXPECT_DOUBLE_EQ(getF64(fresh, usagePeriod(p)), qty) << p;
    EXPECT_DOUBLE_EQ(getF64(fresh, usagePeriod(p) + 8), cost) << p;
    EXPECT_EQ(getF32(fresh, usagePeriod(p) + 16), 0.0f) << p;
  }

  // An existing record keeps its other fields and adds with rounding to cents.
  std::string old = fresh;
  putF32(old, usagePeriod(5) + 20, 9.5f);
  putText(old, usageDate(4), 6, "010190");
  putF64(old, 527, 42);
  // Quantity 3 + 0.004 rounds back to 3.00, and cost 7.5 + 1.006 = 8.506 rounds to 8.51.
  std::string next = usageRecord(old, itemLoc, "051591", 0.004, 1.006);
  EXPECT_DOUBLE_EQ(getF64(next, usagePeriod(5)), 3.0);
  EXPECT_DOUBLE_EQ(getF64(next, usagePeriod(5) + 8), 8.51);
  EXPECT_DOUBLE_EQ(getF64(next, usagePeriod(13) + 8), 8.51);
  EXPECT_EQ(getF32(next, usagePeriod(5) + 20), 9.5f);
  EXPECT_EQ(next.substr(usageDate(4), 6), "010190");
  EXPECT_DOUBLE_EQ(getF64(next, 527), 42);
  // The new date replaces the old one even though it is eight days earlier.
  EXPECT_EQ(next.substr(usageDate(1), 12), "051591051591");

  // The first and last months count towards their own periods, as any month between.
  for (auto [date, month] : {std::pair{"010191", 1}, std::pair{"123191", 12}}) {
    std::string r = usageRecord(std::nullopt, itemLoc, date, 2, 1);
    for (int p = 1; p <= 12; ++p)
      EXPECT_DOUBLE_EQ(getF64(r, usagePeriod(p)), p == month ? 2 : 0) << date << " " << p;
    EXPECT_DOUBLE_EQ(getF64(r, usagePeriod(13)), 2) << date;
  }

  // A date without a month counts only towards the year to date.
  for (const char* date : {"      ", "139101", "00 191"}) {
    std::string r = usageRecord(std::nullopt, itemLoc, date, 2, 1);
    for (int p = 1; p <= 12; ++p) EXPECT_DOUBLE_EQ(getF64(r, usagePeriod(p)), 0) << date << p;
    EXPECT_DOUBLE_EQ(getF64(r, usagePeriod(13)), 2) << date;
  }
}

}  // namespace
}  // namespace orv
