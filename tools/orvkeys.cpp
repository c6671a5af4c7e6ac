// orvkeys: shows what the programs receive for every key pressed, over sample boxes in a few
// colour schemes, so that a user can check a terminal. Esc twice ends it.
#include <deque>
#include <map>
#include <string>

#include "base/cp437.h"
#include "base/pad.h"
#include "runtime/display.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/progmain.h"
#include "runtime/screen.h"
#include "screen/color_schemes.h"
#include "screen/dialog_box.h"
#include "screen/prompt_lines.h"
#include "screen/status_line.h"

namespace orv {
namespace {

// The log fills rows 4 to 21, inside the frame drawScreen opens at row 3, column 42; changing one
// of these moves the frame along with the text.
constexpr int kLogTop = 4, kLogLines = 18, kLogCol = 44;

// The key notation of headless scripts for a key string, so a user can write one.
std::string notation(const Key& key) {
  // Built once, on the first call, by running each token through parseKeyToken, so the names shown
  // are ones the parser accepts.
  static const std::map<std::string, std::string> names = [] {
    std::map<std::string, std::string> m;
    const char* const named[] = {"Enter",  "Esc",   "Tab",    "BS",    "C-Enter", "S-Tab",
                                 "Up",     "Down",  "Left",   "Right", "Home",    "End",
                                 "PgUp",   "PgDn",  "Ins",    "Del",   "C-Left",  "C-Right",
                                 "C-Home", "C-End", "C-PgUp", "C-PgDn"};
    auto add = [&m](const std::string& name) {
      std::string token = "{" + name + "}";
      std::string_view v = token;
      // A name the parser does not know is skipped. emplace keeps the first entry, so if two names
      // give the same bytes, the one added earlier is shown.
      if (auto t = parseKeyToken(v)) m.emplace(t->key.bytes(), token);
    };
    for (const char* n : named) add(n);
    for (int i = 1; i <= 10; ++i) add("F" + std::to_string(i));
    for (char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789")) add(std::string("A-") + c);
    return m;
  }();
  if (auto it = names.find(key.bytes()); it != names.end()) return it->second;
  // A brace opens a token in this notation, so the character itself needs a token of its own.
  if (key.ch() == '{') return "{LB}";
  // Without the cast, a byte such as 130 would be negative where char is signed, and would fail
  // the test.
  if (static_cast<unsigned char>(key.ch()) >= 32) return key.bytes();
  // What is left is spelled out by byte values: bytes 1 and 2 would give {key:1,2}.
  std::string raw = "{key:";
  const std::string& bytes = key.bytes();
  for (size_t i = 0; i < bytes.size(); ++i)
    raw += (i ? "," : "") + std::to_string(static_cast<unsigned char>(bytes[i]));
  return raw + "}";
}

void drawScreen() {
  COLORS(7, 0);
  // Rows 1 and 25 are left out of the pattern, for the title and the prompt line.
  for (int r = 2; r <= 24; ++r) PRINTAT(r, 1, std::string(kCols, cp437("░")[0]));
  SETCLR(2);
  PRINTAT(1, 1, CENTER("orvkeys: the keys as the programs receive them", kCols));

  SETCLR(6);
  DRAWWIN(3, 3, 3, 36, "Sample dialog");
  // PROW moves r on to the next row, so r is set again for each box.
  int r = 4;
  PROW(r, 5, "Scheme 6: bright white on blue");
  PROW(r, 5, cp437("Glyphs: ░▒▓█ ☺♥♦♪ ÇüéâäàÅ ½¼ ±≥≤"));
  COLORS(14 + 16, 1);
  PROW(r, 5, "Blinking yellow on blue");
  SETCLR(6);
  PROMPT(3, 3, "Enter=Accept|Esc=Cancel");

  SETCLR(4);
  DRAWWIN(11, 3, 2, 36, "Scheme 4");
  r = 12;
  PROW(r, 5, "Black on cyan");
  SETCLR(9);
  PROW(r, 5, "Scheme 9: yellow on blue");
  SETCLR(4);
  PROMPT(11, 3, "~U~D=Move|~L~R=Scroll|Esc=Done");

  SETCLR(5);
  DRAWWIN(-19, 3, 1, 36, "");
  r = 20;
  PROW(r, 5, "Scheme 5: a message window");
  PROMPT(19, 3, "Any key=Continue");

  SETCLR(8);
  DRAWWIN(3, kLogCol - 2, kLogLines, 37, "Keys");
  PROMPT(3, kLogCol - 2, "Esc twice=Quit");

  STATLINE();
  PROMPT(25, 1, "Press keys to see their codes|Esc twice=Quit");
}

void showLog(const std::deque<Key>& log) {
  SETCLR(8);
  int r = kLogTop;
  for (const auto& key : log) {
    // The description takes 12 columns and the whole line is padded to 33, so a short entry wipes
    // out the longer one that stood in its row before the log moved up.
    std::string line = PADR(describeKey(key), 12) + notation(key);
    PROW(r, kLogCol, PADR(line, 33));
  }
}

int run() {
  drawScreen();
  std::deque<Key> log;
  bool escPending = false;
  for (;;) {
    const Key key = GETKEY();
    if (key.ch() == kEsc && escPending) break;
    // Any other key clears the flag: Esc, a, Esc, Esc ends at the fourth key. The closing Esc
    // breaks out before it is logged.
    escPending = key.ch() == kEsc;
    log.push_back(key);
    // One key is added a turn, so dropping one is enough: the 19th key pushes out the first.
    if (static_cast<int>(log.size()) > kLogLines) log.pop_front();
    showLog(log);
  }
  shutdownDisplay();
  return 0;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  return orv::runProgram(argc, argv, "orvkeys",
                         "Shows what the programs receive for every key pressed, over sample boxes "
                         "in a few colour schemes, to check a terminal; Esc twice ends it.",
                         orv::run);
}
