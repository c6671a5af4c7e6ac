/*
 * Holds the text, cursor and scroll of one entry field and applies keys to it without touching the
 * screen. The caller feeds keys to press, whose Outcome says whether to redraw, beep, suspend or
 * finish, and then takes the value from result. The text keeps length_ characters, with kFillGlyph
 * marking the unused positions, so typed blanks and empty space stay distinct. While firstKey_ is
 * set, a typed character replaces the whole old value; editing keys clear it.
 */
#include "entry/line_editor.h"

#include <algorithm>
#include <cstdlib>

#include "base/pad.h"
#include "base/text.h"

namespace orv {
namespace {

using Outcome = LineEditor::Outcome;
using Step = Outcome::Step;

Outcome drawn() {
  return {Step::Editing, FieldExit::Accepted, true, false};
}
Outcome refused() {
  return {Step::Editing, FieldExit::Accepted, false, true};
}
Outcome leave(Step step, FieldExit exit) {
  return {step, exit, false, false};
}

}  // namespace

LineEditor::LineEditor(int width, int length, int kind, std::string_view initial)
    : length_(std::max(1, std::abs(length))), kind_(kind), autoFinish_(length < 0) {
  width_ = std::clamp(width, 1, length_);
  text_ = PADR(initial, length_);
  const size_t nul = text_.find('\0');
  // For an all-blank text npos + 1 wraps to 0 and the whole field becomes fill. A NUL ends the
  // text explicitly, so blanks before it are kept as typed ones.
  const size_t end =
      nul != std::string::npos ? nul : std::min(text_.find_last_not_of(' ') + 1, text_.size());
  std::fill(text_.begin() + static_cast<std::ptrdiff_t>(end), text_.end(), kFillGlyph);
}

void LineEditor::stepLeft() {
  // Either way scroll_ + cursorCol_ falls by one; callers refuse the first position beforehand, or
  // scroll_ would go negative.
  if (--cursorCol_ == 0) {
    --scroll_;
    cursorCol_ = 1;
  }
}

void LineEditor::stepRight() {
  if (cursorCol_ < width_) {
    ++cursorCol_;
  } else {
    ++scroll_;
  }
}

// pos counts from 1; the fill added at the end keeps the text at length_ characters.
void LineEditor::removeAt(int pos) {
  text_.erase(static_cast<size_t>(pos - 1), 1);
  text_ += kFillGlyph;
}

LineEditor::Outcome LineEditor::press(const Key& key, FunctionKeys functionKeys) {
  const int code = key.scan();
  if (code >= scan::F2 && code <= scan::F10 && functionKeys != FunctionKeys::Refused) {
    if (functionKeys == FunctionKeys::Finish) return leave(Step::Finished, functionKeyExit(code));
    // After a suspension the next character edits the value instead of replacing it.
    firstKey_ = false;
    return leave(Step::Suspended, functionKeyExit(code));
  }
  if (const auto exit = navigationExit(key)) return leave(Step::Finished, *exit);
  if (key.isExtended()) return cursorKey(code);

  const char c = key.ch();
  if (c == kBackspace) return backspace();
  // A typed fill glyph would be taken for an unused position, so it is refused.
  if (!key.isCharacter() || c == kFillGlyph) return refused();
  if (c == kSaveInsert || c == kRestoreInsert) {
    if (c == kSaveInsert) {
      rememberedInsert_ = insert_;
      insert_ = true;
    } else {
      insert_ = rememberedInsert_;
      // Only one mode is remembered: a second restore without a save in between turns insert off.
      rememberedInsert_ = false;
    }
    firstKey_ = false;
    return drawn();
  }
  // Blanks are let into a digit field because result skips them: "1 2" becomes 12.
  if (digitsOnly() && !isDigit(c) && c != ' ') return refused();
  return type(c);
}

// Ins, Del and the Ctrl moves, which clear the first-key flag (the old value is being edited);
// any other extended key is refused. A move inside the window needs no drawing.
LineEditor::Outcome LineEditor::cursorKey(int scanCode) {
  constexpr int kEditing[] = {scan::Ins,       scan::Del,      scan::CtrlLeft,
                              scan::CtrlRight, scan::CtrlHome, scan::CtrlEnd};
  // Refusing here leaves firstKey_ set, and lets the default case below stand for Ctrl-End alone.
  if (std::find(std::begin(kEditing), std::end(kEditing), scanCode) == std::end(kEditing))
    return refused();
  firstKey_ = false;
  const int P = this->P(), scrollBefore = scroll_;
  const Outcome moved{Step::Editing, FieldExit::Accepted, false, false};
  switch (scanCode) {
    case scan::Ins:
      insert_ = !insert_;
      return drawn();
    case scan::Del:
      removeAt(P);
      return drawn();
    case scan::CtrlLeft:
      if (P == 1) return refused();
      stepLeft();
      return scroll_ != scrollBefore ? drawn() : moved;
    case scan::CtrlRight:
      // The cursor may stand on the first unused position but not go beyond it, so typing leaves
      // no gap of fill.
      if (at(P) == kFillGlyph || P == length_) return refused();
      stepRight();
      return scroll_ != scrollBefore ? drawn() : moved;
    case scan::CtrlHome:
      if (P == 1) return refused();
      scroll_ = 0;
      cursorCol_ = 1;
      return drawn();
    default:  // Ctrl-End
      if (P == length_ || at(P) == kFillGlyph) return refused();
      while (this->P() < length_ && at(this->P()) != kFillGlyph) stepRight();
      return drawn();
  }
}

LineEditor::Outcome LineEditor::backspace() {
  // Makes the next character on the last position count as the first one there, without a beep.
  lastTyped_ = 0;
  if (length_ == 1) {
    text_[0] = kFillGlyph;  // even as the first key
    return drawn();
  }
  const int P = this->P();
  if (P == 1) return refused();
  firstKey_ = false;
  // Typing into the last position leaves the cursor on that character, so here the one to delete
  // is under the cursor, not to its left.
  if (P == length_ && at(P) != kFillGlyph) {
    text_[static_cast<size_t>(P - 1)] = kFillGlyph;  // the cursor stays on the last position
  } else {
    stepLeft();
    removeAt(this->P());
  }
  return drawn();
}

LineEditor::Outcome LineEditor::type(char c) {
  if (firstKey_) {
    text_.assign(static_cast<size_t>(length_), kFillGlyph);  // the old value goes
    firstKey_ = false;
  }
  const int P = this->P();
  if (insert_) {
    // In insert mode the character at the end of the field drops off, whether fill or text.
    text_.insert(text_.begin() + (P - 1), c);
    text_.pop_back();
  } else {
    text_[static_cast<size_t>(P - 1)] = c;
  }
  if (P == length_ && autoFinish_) return leave(Step::Finished, FieldExit::Accepted);
  Outcome out = drawn();
  // Typed over the last position twice running: said, though the character is kept.
  out.beep = P == length_ && lastTyped_ == length_;
  // Set after the comparison above: in a field of 5, the first character typed at position 5 is
  // silent and the next one there beeps.
  lastTyped_ = P;
  // On the last position neither branch applies, so the cursor stays and the window never scrolls
  // past the end of the text.
  if (cursorCol_ < width_) {
    ++cursorCol_;
  } else if (P < length_) {
    ++scroll_;
  }
  return out;
}

EntryResult LineEditor::result(FieldExit exit) const {
  EntryResult r;
  r.exitCode = exit;
  r.text = text_;
  const size_t fill = r.text.find(kFillGlyph);
  // Measured before fill turns into blanks; -1 means that no position was left unused.
  r.typedLength = fill == std::string::npos ? -1 : static_cast<int>(fill);
  std::replace(r.text.begin(), r.text.end(), kFillGlyph, ' ');
  if (!digitsOnly()) return r;
  if (r.text.find_first_not_of(' ') != std::string::npos) {
    // The digits of its numeric value: blanks skipped, read up to the first non-digit.
    std::string digits;
    for (char c : r.text) {
      if (c == ' ') continue;
      if (!isDigit(c)) break;
      digits += c;
    }
    // For zeros alone the search gives npos and the cut takes all digits; the padding then
    // restores a full row of zeros. In a field of 5, "0 7" ends as "00007".
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    // An all-blank field does not get here: it stays blank unless its kind is kDigitsZeroFilled.
    r.text = std::string(static_cast<size_t>(length_) - digits.size(), '0') + digits;
  } else if (kind_ == kDigitsZeroFilled) {
    r.text = std::string(static_cast<size_t>(length_), '0');
  }
  return r;
}

}  // namespace orv
