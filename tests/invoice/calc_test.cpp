// The amounts of an invoice against totals worked out by hand: taxable and non-taxable lines, a
// credit, half cents, tax rounded once per invoice, no retainage, 130 lines.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "invoice/invoice_calc.h"
#include "invoice/invoice_records.h"

namespace orv::inv {
namespace {

struct L {
  double qty, price;
  bool taxable;
  float unitCost = 0;
};

std::string line(const L& l) {
  std::string r(kLinLen, ' ');
  putF64(r, kLinQty, l.qty);
  putF64(r, kLinPrice, l.price);
  putF32(r, kLinUnitCost, l.unitCost);
  putText(r, kLinTaxable, l.taxable ? "Y" : "N");
  return r;
}

TEST(InvoiceCalc, TotalsOfInvoicesAgainstHandWorkedOnes) {
  std::vector<L> many;
  // Line i bills i at 0.015: an odd i gives a half cent, rounded up, so the lines make
  // 1.5 x (1 + ... + 130) + 0.5 x 65 = 12,805 cents.
  for (int i = 1; i <= 130; ++i) many.push_back({double(i), 0.015, true});
  struct Case {
    const char* what;
    std::vector<L> lines;
    float rate, retainagePct;
    Totals want;  // subtotal, taxable, tax, total, retainage, due (cents), lines
  } cases[] = {
      {"taxable and not", {{12, 165.00, true}, {10, 18.75, false}}, 0.07f, 10,
       {216750, 198000, 13860, 230610, 23061, 207549, 2}},
      {"half a cent on the decimal value", {{3, 165.005, false}}, 0.07f, 0,
       {49502, 0, 0, 49502, 0, 49502, 1}},
      // Three taxes of half a cent each would make .03: once per invoice it is .015 -> .02.
      {"tax once per invoice", {{1, 0.10, true}, {1, 0.10, true}, {1, 0.10, true}}, 0.05f, 0,
       {30, 30, 2, 32, 0, 32, 3}},
      // -2.625 and -2.0065 round away from zero.
      {"a credit", {{-2, 18.75, true}}, 0.07f, 5, {-3750, -3750, -263, -4013, -201, -3812, 1}},
      {"no lines", {}, 0.07f, 10, {0, 0, 0, 0, 0, 0, 0}},
      // 128.05 x .0825 = 10.564125; 138.61 x 10% = 13.861.
      {"130 lines", many, 0.0825f, 10, {12805, 12805, 1056, 13861, 1386, 12475, 130}},
  };
  for (const Case& c : cases) {
    std::string h(kHdrLen, ' ');
    putF32(h, kHdrTaxRate, c.rate);
    std::vector<std::string> lines;
    for (const L& l : c.lines) lines.push_back(line(l));
    const Totals t = invoiceTotals(h, lines, c.retainagePct);
    EXPECT_EQ(t, c.want) << c.what << ": " << t.subtotal << " " << t.taxable << " " << t.tax << " "
                         << t.total << " " << t.retainage << " " << t.due << " " << t.lines;
    // Stored and read back, the header holds the same amounts.
    putTotals(h, t);
    Totals back = storedTotals(h);
    back.taxable = t.taxable;
    EXPECT_EQ(back, t) << c.what;
  }
}

TEST(InvoiceCalc, LineExtensionsAndTheAmountDueText) {
  struct Case {
    L line;
    Cents extension, cost;
  } cases[] = {
      {{3, 165.005, true, 128.4f}, 49502, 38520},
      {{38.5, 165.0, true, 128.4f}, 635250, 494340},
      {{-1, 0.005, false, 0.005f}, -1, -1},
      {{0.333, 3.0, false, 1.0f}, 100, 33},
  };
  for (const Case& c : cases) {
    std::string l = line(c.line);
    putLineAmounts(l);
    EXPECT_EQ(centsOf(getF64(l, kLinExt)), c.extension) << c.line.qty << " x " << c.line.price;
    EXPECT_EQ(centsOf(getF64(l, kLinCostExt)), c.cost) << c.line.qty << " x " << c.line.unitCost;
  }
  EXPECT_EQ(centsText(190674), "1906.74");
  EXPECT_EQ(centsText(-64416), "-644.16");
  EXPECT_EQ(centsText(-5), "-0.05");
}

}  // namespace
}  // namespace orv::inv
