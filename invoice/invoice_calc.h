// The amounts of an invoice, worked on decimal values: each line's extension (quantity x unit
// price) and cost extension (quantity x unit cost) rounded to cents, the subtotal, the taxable
// amount, the sales tax rounded once per invoice, the total, the retainage (total x the job's
// percentage) and the amount due. Rounding is half away from zero on the decimal value of the
// stored numbers, as the number masks round: 3 x 165.005 is 495.02.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::inv {

// An amount in cents.
using Cents = int64_t;

// The decimal value of a stored double or single, in millionths (the digits the field holds).
int64_t micros(double v);
int64_t microsOfSingle(float v);
// a x b (both in millionths) in cents, rounded half away from zero.
Cents productCents(int64_t a, int64_t b);
// amount x rate (in millionths, of 1) in cents; the same x percent / 100.
Cents rateCents(Cents amount, int64_t rate);
Cents percentCents(Cents amount, int64_t percent);

inline double toDouble(Cents c) { return static_cast<double>(c) / 100.0; }
// Stored cents: the double nearest the decimal amount.
Cents centsOf(double stored);
// "1906.74" / "-644.16": the text of the amount due.
std::string centsText(Cents c);

struct LineAmounts {
  Cents extension = 0, costExtension = 0;
};
// The computed fields of an "ARJCLIN" record.
LineAmounts lineAmounts(std::string_view line);
// Stores them into the record.
void putLineAmounts(std::string& line);

struct Totals {
  Cents subtotal = 0, taxable = 0, tax = 0, total = 0, retainage = 0, due = 0;
  int lines = 0;
  bool operator==(const Totals&) const = default;
};
// The totals of header (its tax rate) over lines, with the job's retainage percentage.
Totals invoiceTotals(std::string_view header, const std::vector<std::string>& lines,
                     float retainagePct);
// The totals as the header stores them (the taxable amount is not stored: 0).
Totals storedTotals(std::string_view header);
// Writes the totals into header.
void putTotals(std::string& header, const Totals& t);

}  // namespace orv::inv
