/*
 * Shows numbered topics from a text file in a scrolling window over the current screen. HELPINIT
 * and HELPCTX only record the key, file and topic in g_help; the file is opened and searched
 * afresh at each SHOWHELP. There loadTopic returns lines already wrapped to the window, or a
 * message in their place when something is missing, so the drawing code has one case to handle.
 */
#include "runtime/help.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/cp437.h"
#include "base/pad.h"
#include "runtime/dospath.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/rtbox.h"
#include "runtime/screen.h"

namespace orv {
namespace {

HelpState g_help;

// The window: a double frame over rows 3-22, columns 6-75; text from column 8, 66 wide.
constexpr int kTop = 3, kBottom = 22, kLeft = 6, kRight = 75;
// Text fills columns 8 to 73, 75 - 6 - 3 = 66 of them, leaving a blank column inside each side of
// the frame.
constexpr int kTextCol = kLeft + 2, kTextWidth = kRight - kLeft - 3;
// Rows 4 to 21 hold text: 22 - 3 - 1 = 18 lines.
constexpr int kLines = kBottom - kTop - 1;

struct TopicText {
  std::string title;               // CP437
  std::vector<std::string> lines;  // CP437, each at most kTextWidth
};

// Long lines are broken at the last blank that fits (or hard at the width); what follows goes
// under the line's text: under its second column when it has one (after a run of blanks), so a
// table of keys and what they do keeps its shape.
void wrapInto(std::vector<std::string>& out, std::string line) {
  std::replace(line.begin(), line.end(), '\t', ' ');
  size_t indent = line.find_first_not_of(' ');
  if (indent == std::string::npos) indent = 0;
  // For "  F1  Shows help" the gap is at 4 and the second column at 6, so continuation lines get
  // six blanks.
  if (size_t gap = line.find("  ", indent); gap != std::string::npos)
    indent = std::min(line.find_first_not_of(' ', gap), line.size());
  // Capped at 33 so that each break shortens the line; an indent as wide as the window would keep
  // the loop going forever.
  if (indent > static_cast<size_t>(kTextWidth) / 2) indent = 0;
  size_t text = line.find_first_not_of(' ');
  while (static_cast<int>(line.size()) > kTextWidth) {
    // A blank at index 66 itself still leaves a full 66 characters before it. A blank at or before
    // the start of the text would give an empty piece, so the line is cut hard instead.
    size_t cut = line.rfind(' ', kTextWidth);
    if (cut == std::string::npos || cut <= text) cut = kTextWidth;
    out.push_back(line.substr(0, cut));
    line = std::string(indent, ' ') + line.substr(line[cut] == ' ' ? cut + 1 : cut);
    text = indent;
  }
  out.push_back(line);
}

// "@topic N title" starts topic N; its lines run to the next "@topic". Lines before the first
// topic are comments.
std::optional<TopicText> findTopic(std::istream& in, Topic topic) {
  std::optional<TopicText> found;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("@topic")) {
      // The first topic with the number wins; the next "@topic" line ends it, whatever its number.
      if (found) break;
      std::istringstream head(line.substr(6));
      int n = 0;
      if (head >> n && Topic{n} == topic) {
        std::string title;
        std::getline(head >> std::ws, title);
        found = TopicText{cp437(title), {}};
      }
      continue;
    }
    // Converted before wrapping, because wrapInto counts bytes as columns.
    if (found) wrapInto(found->lines, cp437(line));
  }
  // Trailing blank lines, usually the space before the next topic, would otherwise add empty
  // scrolling at the end.
  if (found)
    while (!found->lines.empty() && found->lines.back().find_first_not_of(' ') == std::string::npos)
      found->lines.pop_back();
  return found;
}

TopicText loadTopic() {
  if (g_help.file.empty()) return TopicText{{}, {"No help file is registered."}};
  std::optional<std::string> path = hostPath(g_help.file);
  std::ifstream in;
  if (path) in.open(*path);
  if (!in.is_open()) {
    TopicText t{{}, {"The help file cannot be read:"}};
    wrapInto(t.lines, "  " + g_help.file);
    return t;
  }
  if (std::optional<TopicText> t = findTopic(in, g_help.topic)) return *t;
  return TopicText{
      {}, {"There is no help for topic " + std::to_string(static_cast<int>(g_help.topic)) + "."}};
}

void drawFrame(const TopicText& t) {
  COLORS(15, 1);
  rtFrame(kTop, kLeft, kBottom, kRight);
  COLORS(14, 1);
  std::string title = t.title.empty() ? " Help " : " Help: " + t.title + " ";
  rtCentre(kTop, kLeft + 2, kRight - 2, title);
  rtCentre(kBottom, kLeft + 2, kRight - 2, cp437(" ↑ ↓ PgUp PgDn Home End   Esc=Leave "));
}

void drawText(const TopicText& t, int top) {
  COLORS(15, 1);
  for (int i = 0; i < kLines; ++i) {
    size_t n = static_cast<size_t>(top + i);
    // Padding to the full width wipes what the previous scroll position left in the row.
    PRINTAT(kTop + 1 + i, kTextCol, PADR(n < t.lines.size() ? t.lines[n] : "", kTextWidth));
  }
  COLORS(14, 1);
  bool more = top + kLines < static_cast<int>(t.lines.size());
  // The arrows sit on the right frame line, so the frame character is put back when there is
  // nothing more that way.
  PRINTAT(kTop + 1, kRight, top > 0 ? cp437("↑") : cp437("║"));
  PRINTAT(kBottom - 1, kRight, more ? cp437("↓") : cp437("║"));
}

}  // namespace

HelpState& helpState() {
  return g_help;
}

void HELPINIT(int on, const Key& key, std::string_view file) {
  g_help.on = on != 0;
  g_help.key = key;
  g_help.file = file;
}

void HELPCTX(Topic topic) {
  g_help.topic = topic;
}

bool isHelpKey(const Key& key) {
  // An empty key never counts as the help key, even if one was registered.
  return g_help.on && !g_help.key.empty() && key == g_help.key;
}

void SHOWHELP() {
  // Copied before CUROFF and the drawing change anything, so the assignment at the end brings
  // everything back.
  const ScreenState saved = screen();
  const TopicText t = loadTopic();
  // The highest first line: 40 lines give 40 - 18 = 22, and a topic of 18 lines or fewer gives 0
  // and cannot scroll. Each movement below keeps top within 0..last.
  const int last = std::max(0, static_cast<int>(t.lines.size()) - kLines);
  CUROFF();
  drawFrame(t);
  int top = 0;
  for (;;) {
    drawText(t, top);
    // The raw read passes by the help key handling in GETKEY, so that key cannot open a second
    // window over this one.
    const Key k = GETKEYRAW();
    if (k.ch() == kEsc) break;
    switch (k.scan()) {
      case scan::Up:
        top = std::max(0, top - 1);
        break;
      case scan::Down:
        top = std::min(last, top + 1);
        break;
      case scan::PgUp:
        top = std::max(0, top - kLines);
        break;
      case scan::PgDn:
        top = std::min(last, top + kLines);
        break;
      case scan::Home:
        top = 0;
        break;
      case scan::End:
        top = last;
        break;
      default:
        break;
    }
  }
  screen() = saved;
}

}  // namespace orv
