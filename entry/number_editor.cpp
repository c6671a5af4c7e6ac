#include "entry/number_editor.h"

#include "base/number_mask.h"
#include "base/text.h"

namespace orv {
namespace {

NumberEditor::Outcome refused() {
  return {false, FieldExit::Accepted, false, true};
}

}  // namespace

NumberEditor::NumberEditor(std::string_view mask, double input)
    : mask_(mask), display_(FMTNUM(input, mask)) {
  const size_t point = mask.find('.');
  for (size_t t = 0; t < mask.size(); ++t) {
    if (mask[t] == '#') (point == std::string_view::npos || t < point ? int_ : dec_) += display_[t];
  }
  ni_ = static_cast<int>(int_.size());
  nd_ = static_cast<int>(dec_.size());
  anchor_ =
      point == std::string_view::npos ? static_cast<int>(mask.size()) : static_cast<int>(point);
  // With fewer than two integer positions there is no room for a digit beside the sign.
  place_ = ni_ < 2 ? 1 : 0;
}

NumberEditor::Outcome NumberEditor::redisplay() {
  display_ = FMTMERGE(int_, dec_, mask_);
  firstKey_ = false;
  return {false, FieldExit::Accepted, true, false};
}

NumberEditor::Outcome NumberEditor::press(const Key& key, bool functionKeysFinish) {
  const int code = key.scan();
  if (functionKeysFinish && code >= scan::F2 && code <= scan::F10)
    return {true, functionKeyExit(code), false, false};
  if (const auto exit = navigationExit(key)) return {true, *exit, false, false};
  const char c = key.ch();
  if (c == '-' || c == '+') return sign(c);
  return place_ > 0 ? decimalKey(c) : integerKey(c);
}

// "-" goes into the blank next to the digits; "+" takes it away.
NumberEditor::Outcome NumberEditor::sign(char c) {
  const size_t minus = int_.find('-');
  if (c == '-') {
    if (ni_ == 0 || minus != std::string::npos) return refused();
    const size_t b = int_.find_last_of(' ');
    int_[b == std::string::npos ? 0 : b] = '-';
  } else {
    if (ni_ == 0 || minus == std::string::npos) return refused();
    int_[minus] = ' ';
  }
  return redisplay();
}

// Decimals are typed from left to right; the last place is typed over by further digits.
NumberEditor::Outcome NumberEditor::decimalKey(char c) {
  if (c == kBackspace) {
    if (place_ <= nd_) dec_[static_cast<size_t>(place_ - 1)] = '0';
    if (!(ni_ < 2 && place_ == 1)) --place_;
    return redisplay();
  }
  if (!isDigit(c) || nd_ == 0) return refused();
  if (firstKey_) {
    int_.assign(static_cast<size_t>(ni_), ' ');
    dec_.assign(static_cast<size_t>(nd_), '0');
    dec_[0] = c;
  } else {
    dec_[static_cast<size_t>(place_ - 1)] = c;
  }
  if (place_ < nd_) ++place_;
  return redisplay();
}

// Integer digits enter at the units and push the others left, the leftmost position being kept
// for the sign.
NumberEditor::Outcome NumberEditor::integerKey(char c) {
  if (c == kBackspace) {
    int_ = ' ' + int_.substr(0, static_cast<size_t>(ni_ - 1));
    return redisplay();
  }
  if (c == '.' && nd_ > 0) {
    place_ = 1;
    return {};
  }
  if (!isDigit(c)) return refused();
  if (firstKey_) {
    int_.assign(static_cast<size_t>(ni_), ' ');
    dec_.assign(static_cast<size_t>(nd_), '0');
    int_.back() = c;
  } else if (ni_ == 1 || (int_[1] != ' ' && int_[1] != '-')) {
    return refused();
  } else {
    int_ = int_.substr(1) + c;
  }
  return redisplay();
}

}  // namespace orv
