// The entry field's editing apart from the screen: the text, its cursor and modes, and what one
// key does to them. ENTRY reads the keys, draws what the editor holds and finishes the field.
#pragma once
#include <string>
#include <string_view>

#include "runtime/keys.h"
#include "screen/field_exit.h"

namespace orv {

// Kinds of ENTRY field; any other kind is free text.
constexpr int kDigitsZeroFilled = 7;  // digits only, zero-filled, never blank
constexpr int kDigitsMayBeBlank = 8;  // digits only, zero-filled, may stay blank

// An unfilled position: only ever a trailing run, and it cannot be typed.
constexpr char kFillGlyph = '\xB1';  // ▒

// Keys fed around text that a dialog inserts at the cursor: insert mode on, then back as it was.
constexpr char kSaveInsert = '\xFE', kRestoreInsert = '\xFF';

// What F2-F10 do in a field.
enum class FunctionKeys {
  Refused,  // a beep
  Finish,   // the field is left with their exit
  Suspend,  // the edit stops as it stands, to be resumed
};

// The value a field gives back.
struct EntryResult {
  std::string text;     // field-length characters, blank-padded
  int typedLength = 0;  // characters before the first unfilled position; -1 when all are filled
  FieldExit exitCode = FieldExit::Accepted;
};

class LineEditor {
 public:
  // What one key did.
  struct Outcome {
    enum class Step { Editing, Finished, Suspended };
    Step step = Step::Editing;
    FieldExit exit = FieldExit::Accepted;  // when not Editing
    bool redraw = false;                   // the field shows something new
    bool beep = false;                     // the key was refused
  };

  LineEditor() = default;
  // A field of |length| characters shown in width columns (1 .. length); a negative length
  // finishes as soon as the last position is typed. The initial value ends at a chr(0) or
  // before its trailing blanks; what follows is unfilled.
  LineEditor(int width, int length, int kind, std::string_view initial);

  Outcome press(const Key& key, FunctionKeys functionKeys);

  // The text, length characters with its fill glyphs.
  const std::string& text() const { return text_; }
  int length() const { return length_; }
  int width() const { return width_; }
  int scroll() const { return scroll_; }           // characters hidden left of the window
  int cursorColumn() const { return cursorCol_; }  // 1 .. width
  bool insertMode() const { return insert_; }

  // The value as the field hands it back: fill glyphs as blanks, digit kinds zero-filled.
  EntryResult result(FieldExit exit) const;

 private:
  int P() const { return scroll_ + cursorCol_; }
  char at(int pos) const { return text_[static_cast<size_t>(pos - 1)]; }
  bool digitsOnly() const { return kind_ == kDigitsZeroFilled || kind_ == kDigitsMayBeBlank; }
  void stepLeft();
  void stepRight();
  void removeAt(int pos);
  Outcome cursorKey(int scanCode);
  Outcome backspace();
  Outcome type(char c);

  int width_ = 1, length_ = 1, kind_ = 0;
  bool autoFinish_ = false;
  std::string text_ = std::string(1, kFillGlyph);
  int scroll_ = 0;
  int cursorCol_ = 1;
  int lastTyped_ = 0;  // text position typed last; 0 after Backspace
  bool firstKey_ = true;
  bool insert_ = false;
  bool rememberedInsert_ = false;
};

}  // namespace orv
