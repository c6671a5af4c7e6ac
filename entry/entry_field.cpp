#include "entry/entry_field.h"

#include <algorithm>
#include <charconv>

#include "entry/number_mask.h"
#include "runtime/cp437.h"
#include "runtime/help.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "screen/cell_colors.h"

namespace orv {
namespace {

constexpr char kFill = '\xB1';  // ▒: an unfilled position; cannot be typed

// The colours found on the screen where a field starts; it is edited in their reverse.
struct FieldColours {
  int fg = 7, bg = 0;
  static FieldColours at(int row, int col) {
    const ColorPair p = GETCL(row, col);
    return {p.fg, p.bg & 7};
  }
  void editing() const { COLORS(bg, fg & 7); }
  void normal() const { COLORS(fg, bg); }
};

// One edit for the whole program: what makes suspend and resume possible.
struct EditState {
  bool suspended = false;
  int scroll = 0;     // characters hidden left of the window
  int cursorCol = 1;  // 1 .. width
  int lastTyped = 0;  // text position typed last; 0 after Backspace
  bool firstKey = true;
  bool insert = false;
  bool rememberedInsert = false;
  bool autoFinish = false;
  int length = 1;
  FieldColours colours;
  std::string text;  // always `length` characters
};

EditState g_edit;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

class Field {
 public:
  Field(EditState& e, int row, int col, int width) : e_(e), row_(row), col_(col), width_(width) {}

  int P() const { return e_.scroll + e_.cursorCol; }
  char at(int pos) const { return e_.text[pos - 1]; }
  bool scrolls() const { return width_ != e_.length; }

  void draw() const {
    const std::string visible = e_.text.substr(e_.scroll, width_);
    if (!scrolls()) {
      PRINTAT(row_, col_, visible);
      return;
    }
    const std::string bar = cp437(e_.insert ? "║" : "│");
    const std::string left = e_.scroll > 0 ? cp437("←") : " ";
    const std::string right = width_ + e_.scroll < e_.length ? cp437("→") : " ";
    PRINTAT(row_, col_ - 2, left + bar + visible + bar + right);
  }
  void showCursor() const { CURON(row_, col_ + e_.cursorCol - 1); }

  // One column left; at the window's left edge the text scrolls instead.
  void stepLeft() {
    if (--e_.cursorCol == 0) {
      --e_.scroll;
      e_.cursorCol = 1;
    }
  }
  // One column right; at the window's right edge the text scrolls instead.
  void stepRight() {
    if (e_.cursorCol < width_) {
      ++e_.cursorCol;
    } else {
      ++e_.scroll;
    }
  }
  // Removes the character at pos; a fill glyph enters at the end.
  void removeAt(int pos) {
    e_.text.erase(pos - 1, 1);
    e_.text += kFill;
  }

  EntryResult finish(int kind, std::string_view blankText, int exitCode) const {
    CUROFF();
    EntryResult r;
    r.exitCode = exitCode;
    r.text = e_.text;
    const size_t fill = r.text.find(kFill);
    r.typedLength = fill == std::string::npos ? -1 : static_cast<int>(fill);
    std::replace(r.text.begin(), r.text.end(), kFill, ' ');
    const bool blank = r.text.find_first_not_of(' ') == std::string::npos;
    if (kind == kDigitsZeroFilled || kind == kDigitsMayBeBlank) {
      if (!blank) {
        // The digits of its numeric value: blanks skipped, read up to the first non-digit.
        std::string digits;
        for (char c : r.text) {
          if (c == ' ') continue;
          if (!isDigit(c)) break;
          digits += c;
        }
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        r.text = std::string(e_.length - digits.size(), '0') + digits;
      } else if (kind == kDigitsZeroFilled) {
        r.text = std::string(e_.length, '0');
      }
    }
    e_.colours.normal();
    const bool showBlankText =
        !blankText.empty() && r.text.find_first_not_of(' ') == std::string::npos;
    const std::string shown = showBlankText ? std::string(width_, ' ') : r.text.substr(0, width_);
    // The markers and bars of a scrolling field are erased; it shows its beginning.
    if (scrolls()) {
      PRINTAT(row_, col_ - 2, "  " + shown + "  ");
    } else {
      PRINTAT(row_, col_, shown);
    }
    if (showBlankText) PRINTAT(row_, col_, blankText);
    return r;
  }

 private:
  EditState& e_;
  int row_, col_, width_;
};

}  // namespace

EntryResult ENTRY(int row, int col, int width, int length, int kind, std::string_view initial,
                  int helpTopic, std::string& mode, std::string_view blankText) {
  HELPCTX(helpTopic);
  EditState& e = g_edit;
  const bool resume = mode == "+" && e.suspended;
  if (!resume) {
    e = EditState{};
    e.length = std::max(1, std::abs(length));
    e.autoFinish = length < 0;
    e.colours = FieldColours::at(row, col);
    if (static_cast<int>(blankText.size()) > width) {
      e.colours.normal();
      PRINTAT(row, col, std::string(blankText.size(), ' '));
    }
    e.text = PADR(initial, e.length);
    const size_t nul = e.text.find('\0');
    const size_t end =
        nul != std::string::npos ? nul : std::min(e.text.find_last_not_of(' ') + 1, e.text.size());
    std::fill(e.text.begin() + static_cast<std::ptrdiff_t>(end), e.text.end(), kFill);
  }
  e.suspended = false;
  width = std::clamp(width, 1, e.length);
  Field f(e, row, col, width);
  e.colours.editing();
  if (!resume) f.draw();

  for (;;) {
    f.showCursor();
    const std::string key = GETKEY();
    const bool extended = key.size() == 2 && key[0] == '\0';
    const int code = extended ? static_cast<unsigned char>(key[1]) : -1;
    const char c = key.empty() ? '\0' : key[0];

    if (code >= scan::F2 && code <= scan::F10 && mode != "!") {
      if (mode == "@") return f.finish(kind, blankText, code - 48);
      e.firstKey = false;
      e.suspended = true;
      mode.assign(1, '+');  // not = "+": g++ 12 warns falsely (-Wrestrict) on that
      return EntryResult{e.text, 0, code - 48};
    }
    if (!extended && c == kEsc) return f.finish(kind, blankText, kExitEsc);
    if (!extended && c == kEnter) return f.finish(kind, blankText, kExitEnter);
    if (code == scan::Up || code == scan::Left) return f.finish(kind, blankText, kExitPrevious);
    if (code == scan::Down || code == scan::Right) return f.finish(kind, blankText, kExitNext);

    const int P = f.P();
    if (code == scan::Ins) {
      e.insert = !e.insert;
      e.firstKey = false;
      f.draw();
    } else if (code == scan::Del) {
      e.firstKey = false;
      f.removeAt(P);
      f.draw();
    } else if (code == scan::CtrlLeft) {
      e.firstKey = false;
      if (P == 1) {
        BEEP();
      } else {
        const int scroll = e.scroll;
        f.stepLeft();
        if (e.scroll != scroll) f.draw();
      }
    } else if (code == scan::CtrlRight) {
      e.firstKey = false;
      if (f.at(P) == kFill || P == e.length) {
        BEEP();
      } else {
        const int scroll = e.scroll;
        f.stepRight();
        if (e.scroll != scroll) f.draw();
      }
    } else if (code == scan::CtrlHome) {
      e.firstKey = false;
      if (P == 1) {
        BEEP();
      } else {
        e.scroll = 0;
        e.cursorCol = 1;
        f.draw();
      }
    } else if (code == scan::CtrlEnd) {
      e.firstKey = false;
      if (P == e.length || f.at(P) == kFill) {
        BEEP();
      } else {
        while (f.P() < e.length && f.at(f.P()) != kFill) f.stepRight();
        f.draw();
      }
    } else if (!extended && c == kBackspace) {
      e.lastTyped = 0;
      if (e.length == 1) {
        e.text[0] = kFill;
        f.draw();
      } else if (P == 1) {
        BEEP();
      } else {
        e.firstKey = false;
        if (P == e.length && f.at(P) != kFill) {
          e.text[P - 1] = kFill;
        } else {
          f.stepLeft();
          f.removeAt(f.P());
        }
        f.draw();
      }
    } else if (extended || key.size() != 1 || c == '\0' || c == kFill) {
      BEEP();
    } else if (c == kSaveInsert) {
      e.rememberedInsert = e.insert;
      e.insert = true;
      e.firstKey = false;
      f.draw();
    } else if (c == kRestoreInsert) {
      e.insert = e.rememberedInsert;
      e.rememberedInsert = false;
      e.firstKey = false;
      f.draw();
    } else if ((kind == kDigitsZeroFilled || kind == kDigitsMayBeBlank) && !isDigit(c) &&
               c != ' ') {
      BEEP();
    } else {
      if (e.firstKey) {
        e.text.assign(e.length, kFill);
        e.firstKey = false;
        f.draw();
      }
      if (e.insert) {
        e.text.insert(e.text.begin() + (P - 1), c);
        e.text.pop_back();
      } else {
        e.text[P - 1] = c;
      }
      if (P == e.length && e.autoFinish) return f.finish(kind, blankText, kExitEnter);
      if (P == e.length && e.lastTyped == e.length) BEEP();
      e.lastTyped = P;
      if (e.cursorCol < width) {
        ++e.cursorCol;
      } else if (P < e.length) {
        ++e.scroll;
      }
      f.draw();
    }
  }
}

double NUMPARSE(std::string_view text) {
  std::string collected;
  for (char c : text) {
    if (c == '-' || c == '.' || isDigit(c)) collected += c;
  }
  double value = 0;
  // Read as far as the characters make a number ("1-2" is 1); nothing readable is 0.
  std::from_chars(collected.data(), collected.data() + collected.size(), value,
                  std::chars_format::fixed);
  return value == 0 ? 0 : value;  // no negative zero
}

int NUMENTRY(int row, int col, std::string_view mask, double input, double& output, int helpTopic) {
  HELPCTX(helpTopic);
  if (mask.empty()) return kExitEnter;
  std::string d = FMTNUM(input, mask);
  const FieldColours colours = FieldColours::at(row, col);
  colours.editing();
  PRINTAT(row, col, d);

  bool firstKey = true;
  const size_t point = mask.find('.');
  std::string I, F;
  for (size_t t = 0; t < mask.size(); ++t) {
    if (mask[t] == '#') (point == std::string_view::npos || t < point ? I : F) += d[t];
  }
  const int NI = static_cast<int>(I.size()), ND = static_cast<int>(F.size());
  const int anchor =
      point == std::string_view::npos ? static_cast<int>(mask.size()) : static_cast<int>(point);
  // With fewer than two integer positions there is no room for a digit beside the sign.
  int k = NI < 2 ? 1 : 0;

  auto redisplay = [&] {
    d = FMTMERGE(I, F, mask);
    PRINTAT(row, col, d);
    firstKey = false;
  };

  int exitCode = kExitEnter;
  for (;;) {
    CURON(row, k == 0 ? col + anchor - 1 : col + anchor + k);
    const std::string key = GETKEY();
    const bool extended = key.size() == 2 && key[0] == '\0';
    const int code = extended ? static_cast<unsigned char>(key[1]) : -1;
    const char c = extended || key.size() != 1 ? '\0' : key[0];

    if (c == kEsc) {
      exitCode = kExitEsc;
      break;
    }
    if (c == kEnter) break;
    if (code == scan::Up || code == scan::Left) {
      exitCode = kExitPrevious;
      break;
    }
    if (code == scan::Down || code == scan::Right) {
      exitCode = kExitNext;
      break;
    }
    if (c == '-') {
      if (NI == 0 || I.find('-') != std::string::npos) {
        BEEP();
        continue;
      }
      const size_t b = I.find_last_of(' ');
      I[b == std::string::npos ? 0 : b] = '-';
      redisplay();
    } else if (c == '+') {
      const size_t m = I.find('-');
      if (NI == 0 || m == std::string::npos) {
        BEEP();
        continue;
      }
      I[m] = ' ';
      redisplay();
    } else if (k > 0) {
      if (c == kBackspace) {
        if (k <= ND) F[k - 1] = '0';
        if (!(NI < 2 && k == 1)) --k;
        redisplay();
      } else if (!isDigit(c) || ND == 0) {
        BEEP();
      } else {
        if (firstKey) {
          I.assign(NI, ' ');
          F.assign(ND, '0');
          F[0] = c;
        } else {
          F[k - 1] = c;
        }
        if (k < ND) ++k;
        redisplay();
      }
    } else {
      if (c == kBackspace) {
        I = ' ' + I.substr(0, NI - 1);
        redisplay();
      } else if (c == '.' && ND > 0) {
        k = 1;
      } else if (!isDigit(c)) {
        BEEP();
      } else if (firstKey) {
        I.assign(NI, ' ');
        F.assign(ND, '0');
        I.back() = c;
        redisplay();
      } else if (NI == 1 || (I[1] != ' ' && I[1] != '-')) {
        BEEP();
      } else {
        I = I.substr(1) + c;
        redisplay();
      }
    }
  }

  CUROFF();
  output = NUMPARSE(d);
  d = FMTNUM(output, mask);
  colours.normal();
  PRINTAT(row, col, d);
  return exitCode;
}

}  // namespace orv
