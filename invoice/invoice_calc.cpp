/*
 * Works out invoice amounts in integers, so that binary fractions do not shift a cent. Stored
 * doubles and singles become millionths, products are formed in 128 bits, and divRound brings each
 * back to cents. Line amounts feed invoiceTotals, whose result putTotals writes to the header and
 * storedTotals reads back.
 */
#include "invoice/invoice_calc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/bytes.h"
#include "invoice/invoice_records.h"

namespace orv::inv {
namespace {

// Products of millionths need more than 64 bits.
__extension__ typedef __int128 Wide;

// n / d rounded half away from zero.
int64_t divRound(Wide n, Wide d) {
  Wide q = n / d, r = n % d;
  if (r < 0) r = -r;
  // The sign comes from n because q may already be 0: -5 / 10 has q 0 and r 5, and gives -1. d
  // must be positive.
  if (2 * r >= d) q += n < 0 ? -1 : 1;
  return static_cast<int64_t>(q);
}

}  // namespace

// A stored number carries at most a few decimals: its nearest millionth is its decimal value.
int64_t micros(double v) {
  return std::isfinite(v) ? std::llround(v * 1e6) : 0;
}

int64_t microsOfSingle(float v) {
  // A single keeps 7 significant digits; its shortest text is the value it was given.
  char buf[32];
  // 12345.67 is held as 12345.669921875; going through the text gives 12345670000 millionths
  // instead of 12345669922.
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return micros(std::strtod(buf, nullptr));
}

Cents productCents(int64_t a, int64_t b) {
  // Millionths times millionths are 1e-12 units, and a cent is 1e10 of those. For 3 x 165.005,
  // 3000000 x 165005000 / 1e10 is 49501.5, rounded to 49502.
  return divRound(static_cast<Wide>(a) * b, 10'000'000'000LL);
}

Cents rateCents(Cents amount, int64_t rate) {
  return divRound(static_cast<Wide>(amount) * rate, 1'000'000);
}

Cents percentCents(Cents amount, int64_t percent) {
  // The divisor is 100 times that of rateCents because 10 percent arrives as 10000000: 50000 cents
  // give 5000.
  return divRound(static_cast<Wide>(amount) * percent, 100'000'000);
}

Cents centsOf(double stored) {
  return std::isfinite(stored) ? std::llround(stored * 100.0) : 0;
}

std::string centsText(Cents c) {
  // The sign is printed apart from the digits, since -44 / 100 is 0 and would lose it; -44 gives
  // "-0.44".
  const int64_t m = c < 0 ? -c : c;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", c < 0 ? "-" : "", static_cast<long long>(m / 100),
                static_cast<long long>(m % 100));
  return buf;
}

LineAmounts lineAmounts(std::string_view line) {
  const int64_t qty = micros(getF64(line, kLinQty));
  return {productCents(qty, micros(getF64(line, kLinPrice))),
          productCents(qty, microsOfSingle(getF32(line, kLinUnitCost)))};
}

void putLineAmounts(std::string& line) {
  const LineAmounts a = lineAmounts(line);
  putF64(line, kLinExt, toDouble(a.extension));
  putF64(line, kLinCostExt, toDouble(a.costExtension));
}

Totals invoiceTotals(std::string_view header, const std::vector<std::string>& lines,
                     float retainagePct) {
  Totals t;
  for (const std::string& l : lines) {
    // Worked out afresh from quantity and price, so a stale stored extension does not reach the
    // totals.
    const Cents ext = lineAmounts(l).extension;
    t.subtotal += ext;
    if (getText(l, kLinTaxable) == "Y") t.taxable += ext;
  }
  t.lines = static_cast<int>(lines.size());
  t.tax = rateCents(t.taxable, microsOfSingle(getF32(header, kHdrTaxRate)));
  t.total = t.subtotal + t.tax;
  // Retainage is taken on the total with tax: 108.25 at 10 percent is 10.825, rounded to 10.83.
  // Due is the difference, 97.42, so the two add up to the total exactly.
  t.retainage = percentCents(t.total, microsOfSingle(retainagePct));
  t.due = t.total - t.retainage;
  return t;
}

Totals storedTotals(std::string_view header) {
  Totals t;
  t.subtotal = centsOf(getF64(header, kHdrSubtotal));
  t.tax = centsOf(getF64(header, kHdrTax));
  t.total = centsOf(getF64(header, kHdrTotal));
  t.retainage = centsOf(getF64(header, kHdrRetainage));
  // The amount due is stored as text; a blank one reads as 0.
  const std::string due = rtrim(getText(header, kHdrAmountDue));
  t.due = centsOf(std::strtod(due.c_str(), nullptr));
  t.lines = getI16(header, kHdrLineCount);
  return t;
}

void putTotals(std::string& header, const Totals& t) {
  putF64(header, kHdrSubtotal, toDouble(t.subtotal));
  putF64(header, kHdrTax, toDouble(t.tax));
  putF64(header, kHdrTotal, toDouble(t.total));
  putF64(header, kHdrRetainage, toDouble(t.retainage));
  putI16(header, kHdrLineCount, t.lines);
  putText(header, kHdrAmountDue, centsText(t.due));
}

}  // namespace orv::inv
