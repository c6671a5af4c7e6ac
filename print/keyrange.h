// A range of invoice numbers as stretches of the header file's key: the invoices to print are
// then read from the first header of each stretch to its last, not from the file's start.
// Invoice numbers compare as numbers when both are numbers, else as text.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace orv::print {

// Negative, zero or positive as invoice number a comes before, with or after b.
int compareNumbers(const std::string& a, const std::string& b);

// Keys from the first key at or after `first` (blank-padded; empty: the file's first key) up
// to the last key that begins with at most `last` (empty: the file's last key).
struct KeyStretch {
  std::string first, last;
};

// The stretches of a text key of width bytes that hold every invoice from..to (either empty:
// no limit), in key order and apart; each header in them is still compared with the range.
// None when the key alone cannot tell (a bound with a sign, a point or blanks, or one number
// and one text): every header is then looked at.
std::optional<std::vector<KeyStretch>> rangeStretches(const std::string& from,
                                                      const std::string& to, int width);

}  // namespace orv::print
