// The number editor's editing apart from the screen: a number shown through a format mask, the
// integer and decimal digits typed into it, and what one key does to them. NUMENTRY reads the
// keys, draws the display and takes the number out of it.
#pragma once
#include <string>
#include <string_view>

#include "runtime/keys.h"
#include "screen/field_exit.h"

namespace orv {

class NumberEditor {
 public:
  // What one key did.
  struct Outcome {
    bool finished = false;
    FieldExit exit = FieldExit::Accepted;  // when finished
    bool redraw = false;                   // the display changed
    bool beep = false;                     // the key was refused
  };

  // input shown through mask (not empty).
  NumberEditor(std::string_view mask, double input);

  // With functionKeysFinish F2-F10 leave the field with their exit; otherwise they beep.
  Outcome press(const Key& key, bool functionKeysFinish = false);

  // The text shown, the mask's length.
  const std::string& display() const { return display_; }
  // The cursor's column counted from the field's first: the units digit, or the decimal place
  // being typed.
  int cursorOffset() const { return place_ == 0 ? anchor_ - 1 : anchor_ + place_; }

 private:
  Outcome redisplay();
  Outcome sign(char c);
  Outcome decimalKey(char c);
  Outcome integerKey(char c);

  std::string mask_, display_;
  std::string int_, dec_;  // the digits of the integer part (with its sign) and the decimals
  int ni_ = 0, nd_ = 0;    // their positions in the mask
  int anchor_ = 0;         // the positions up to the decimal point
  int place_ = 0;          // 0: the integer part; k: the k-th decimal place
  bool firstKey_ = true;
};

}  // namespace orv
