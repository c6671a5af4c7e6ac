/*
 * Draws the standard screens into the cell buffer and reads the answers through GETKEY. The two
 * error displays each build a list of lines and share one window routine, which saves the screen
 * state, draws a frame sized to the lines, waits for a key it was told to accept and puts the
 * state back. The message routine paints the title screen first when it gets no row, then runs a
 * small line editor if an answer is wanted. The prompt text outlives the call that set it, so row
 * 25 can be cleared and written again.
 */
#include "runtime/stdscreen.h"

#include <map>
#include <vector>

#include "base/pad.h"
#include "base/text.h"
#include "recman/btrv.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/rtbox.h"
#include "runtime/screen.h"

namespace orv {
namespace {

std::string g_prompt;  // the prompt line PROMPTLN mode 1 writes again

const std::string kEnterText(1, kEnter), kEscText(1, kEsc);

// Texts of the run-time error numbers a program is likely to meet.
std::string errorText(int number) {
  static const std::map<int, const char*> texts{
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {11, "Division by zero"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  };
  // A number without an entry, such as 10, still shows in the window, as ERRSHOW prints it before
  // this text.
  auto it = texts.find(number);
  return it != texts.end() ? it->second : "Unprintable error";
}

// Bytes of a key buffer as text: control and NUL bytes as ".", trailing blanks and NULs gone.
std::string printable(std::string_view key) {
  while (!key.empty() && (key.back() == ' ' || key.back() == '\0')) key.remove_suffix(1);
  std::string out;
  // Read as unsigned, so CP437 letters from 128 up are kept instead of counting as negative and
  // turning into dots.
  for (unsigned char c : key) out += c < 32 ? '.' : static_cast<char>(c);
  return out;
}

// The error windows: a red frame, the lines, the key help on the bottom border. Waits for one
// of the keys given and returns it; the screen comes back as it was.
Key errorWindow(int top, std::string_view title, const std::vector<std::string>& lines,
                std::string_view keyHelp, std::initializer_list<char> keys) {
  // The copy holds the colour pairs and the cursor as well as the cells, so the caller's next
  // write continues as if no window had been there.
  const ScreenState saved = screen();
  // Two border rows and a blank row above and below the lines: 10 lines from top 8 end on row 21,
  // 12 lines from top 7 on row 22. The callers' line limits keep the window on the screen.
  const int left = 11, right = 70, bottom = top + static_cast<int>(lines.size()) + 3;
  CUROFF();
  COLORS(15, 4);
  rtFrame(top, left, bottom, right);
  COLORS(14, 4);
  rtCentre(top, left + 2, right - 2, " " + std::string(title) + " ");
  rtCentre(bottom, left + 2, right - 2, " " + std::string(keyHelp) + " ");
  COLORS(15, 4);
  int row = top + 2;
  // The text field is 54 columns wide, 14 to 67; the callers break their long texts at the same
  // 54.
  for (const std::string& l : lines) PRINTAT(row++, left + 3, PADR(l, right - left - 5));
  Key k;
  for (;;) {
    k = GETKEY();
    bool wanted = false;
    for (char w : keys) wanted = wanted || k.ch() == w;
    if (wanted) break;
    BEEP();
  }
  screen() = saved;
  return k;
}

}  // namespace

void TITLESCR(std::string_view title) {
  COLORS(7, 0);
  // Blanks the title rows too, so the frame has to be drawn after it.
  for (int r = 1; r <= 25; ++r) PRINTAT(r, 1, std::string(80, ' '));
  COLORS(15, 1);
  rtFrame(1, 1, 3, 80);
  rtCentre(2, 2, 79, title);
  COLORS(7, 0);
  CUROFF();
}

std::string SCREENMSG(std::string_view title, std::string_view message, int row, int col,
                      int answerLen, std::string_view answer) {
  if (row <= 0) {
    TITLESCR(title);
    row = 12;
    // The answer field counts in the centring, with one column more: a message of 20 and an answer
    // of 5 make 26, so col is 28 and the field starts at 48.
    int width = static_cast<int>(message.size()) + (answerLen > 0 ? answerLen + 1 : 0);
    col = std::max(1, (80 - width) / 2 + 1);
    COLORS(15, 0);
  }
  col = std::max(col, 1);
  PRINTAT(row, col, message);
  if (answerLen <= 0) return {};

  const int at = col + static_cast<int>(message.size());
  std::string text(answer.substr(0, answerLen));
  bool untouched = true;  // the first typed character replaces the default
  for (;;) {
    PRINTAT(row, at, PADR(text, answerLen));
    // In a full field the cursor stays on the last cell instead of moving past it.
    CURON(row, at + std::min(static_cast<int>(text.size()), answerLen - 1));
    const Key k = GETKEY();
    const auto c = static_cast<unsigned char>(k.ch());
    if (c == kEsc) {
      text = kEscText;
      break;
    }
    if (c == kEnter) {
      if (text.empty()) text = kEnterText;
      break;
    }
    if (c == kBackspace) {
      if (!text.empty()) text.pop_back();
    } else if (c >= 32 && c != 255) {
      // Clearing comes before the length test, so a default that fills the field still gives way
      // to the first character. After a backspace the rest of the default stays and typing adds to
      // it.
      if (untouched) text.clear();
      if (static_cast<int>(text.size()) < answerLen)
        text += k.ch();
      else
        BEEP();
    } else {
      BEEP();
      // A refused key skips the line that ends the untouched state, so the default can still be
      // replaced.
      continue;
    }
    untouched = false;
  }
  CUROFF();
  return text;
}

void PROMPTLN(int mode, std::string_view text) {
  // Held in a local because SAVECOLR has a single slot, which may hold a pair the caller saved.
  const unsigned char pair = screen().attr;
  if (mode == 2) {
    COLORS(7, 0);
    PRINTAT(25, 1, std::string(80, ' '));
  } else {
    if (mode != 1) g_prompt = text;
    COLORS(0, 7);
    PRINTAT(25, 1, PADR(g_prompt, 80));
  }
  screen().attr = pair;
}

Key WAITKEY() {
  return GETKEY();
}

Key ERRSHOW(int number, int line, std::string_view title, std::string_view detail) {
  std::vector<std::string> lines = {
      "Run-time error " + std::to_string(number) + ": " + errorText(number),
      "in statement " + std::to_string(line)};
  // What failed and why, cut into the window's width.
  constexpr size_t width = 54;
  if (!detail.empty()) lines.emplace_back();
  // Cut by count, not at words. Two lines and a blank come first, so at most seven pieces, 378
  // characters, are shown.
  for (size_t at = 0; at < detail.size() && lines.size() < 10; at += width)
    lines.emplace_back(detail.substr(at, width));
  return errorWindow(8, title, lines, "<Enter>=Retry   <Esc>=Exit", {kEnter, kEsc});
}

void BTERRSHOW(const BtFailure& f) {
  std::vector<std::string> lines = {
      "Record manager error",
      "",
      "File:       " + f.name,
      "Slot:       " + std::to_string(f.slot) + "   Operation: " + std::to_string(f.op) +
          "   Key number: " + std::to_string(f.keyno),
      "Key:        " + printable(f.key),
      "Status:     " + std::to_string(f.status) + "  " + f.statusText};
  // A store that never started says what the server refused, not only that it is not there.
  const std::string why =
      f.status == statusNumber(Status::ServerGone) ? storeStart().message() : std::string();
  if (!why.empty()) lines.emplace_back();
  // Six lines and a blank are already there, which leaves room for five of these.
  for (const std::string& l : wrapWords(why, 54))
    if (lines.size() < 12) lines.push_back(l);
  errorWindow(7, f.title, lines, "<Esc>=Exit", {kEsc});
}

}  // namespace orv
