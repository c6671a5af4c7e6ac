#include "screen/message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/pad.h"
#include "base/text.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/settings.h"
#include "runtime/system.h"
#include "screen/calc.h"
#include "screen/dialog_box.h"
#include "screen/prompt_lines.h"

namespace orv {
namespace {

constexpr int kMessageState = 502;  // the run-time's message window flag
constexpr int kMinWidth = 30;
// The widest line that keeps the frame inside 80 columns; a longer one is broken between words.
constexpr int kMaxLine = 74;

std::function<void(std::string_view)>& sink() {
  static std::function<void(std::string_view)> s;
  return s;
}

}  // namespace

void setMessageSink(std::function<void(std::string_view message)> s) {
  sink() = std::move(s);
}

void ERRMSG(std::string_view message) {
  if (message.empty()) return;
  if (sink()) {
    sink()(message);
    return;
  }
  const int keep502 = SYSGET(kMessageState);
  SYSPUT(kMessageState, 2);
  const std::string saved = SCRSAVE();

  std::vector<std::string> lines;
  int w = kMinWidth;
  size_t start = 0;
  for (size_t p = message.find('~'); p != std::string_view::npos; p = message.find('~', start)) {
    std::string_view line = message.substr(start, p - start);
    if (line.size() <= static_cast<size_t>(kMaxLine)) {
      lines.emplace_back(line);
    } else {
      for (std::string& piece : wrapWords(line, kMaxLine)) lines.push_back(std::move(piece));
    }
    start = p + 1;
  }
  for (const std::string& line : lines) w = std::max(w, static_cast<int>(line.size()) + 1);
  const int n = static_cast<int>(lines.size());
  // Kept on the screen even for a message too long to fit.
  const int top = std::max(1, roundEven(14 - (n + 5) / 2.0));
  const int left = std::max(1, roundEven(39 - w / 2.0));

  MSGCOLR();
  DRAWWIN(-top, left, n, w + 3, "");
  PROMPT(top, left, "Esc=Continue");
  MSGCOLR();
  int r = top + 1;
  for (const std::string& line : lines) PROW(r, left + 2, PADR(line, w));

  // Only Esc closes the window; the help key beeps like any other.
  do {
    BEEP();
  } while (GETKEYRAW().ch() != kEsc);

  SCRREST(saved);
  SYSPUT(kMessageState, keep502);
}

int startNext(std::string_view dosName, std::string_view block, std::string_view kind) {
  ERRMSG(STARTPROG(dosName, block, kind) + "~");
  RTDONE();
  return 1;
}

}  // namespace orv
