#include "screen/picklist.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/pad.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "screen/alt_keys.h"
#include "screen/calc.h"
#include "screen/dialog_box.h"
#include "screen/prompt_lines.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

constexpr int kStateSize = 12;
constexpr char kRight = 16, kLeft = 17, kThumb = char(178);
constexpr char kArrowUp = 24, kArrowDown = 25, kArrowBoth = 18;

int countOf(Items items) {
  for (int i = items.upper(); i >= 1; --i)
    if (!items[i].empty()) return i;
  return 0;
}

// One list on the screen: its geometry and where the bar stands.
struct List {
  List(Items i, std::string_view t) : items(i), title(t), toff(t.empty() ? 0 : 2) {}
  Items items;
  std::string_view title;
  int toff;
  int row = 1, col = 1, limit = 1, lines = 0, maxw = 10, count = 0;
  int cur = 1, top = 0;
  bool scroll = false;
  void (*boxColour)() = MENUCOLR;
  void (*thumbColour)() = MENUHILT;

  int bottom() const { return row + toff + lines + 1; }
  int barRow() const { return row + toff + cur - top; }
  int thumbRow() const { return row + toff + floorDiv((cur - 1) * limit, count) + 1; }

  void drawBox() const {
    boxColour();
    DRAWWIN(row, -col, lines, maxw + 6, title);
    if (scroll) PRINTAT(bottom(), col + maxw - 5, cp437("╡More  ╞"));
  }
  void drawItems() const {
    boxColour();
    for (int i = 1; i <= lines; ++i) {
      std::string line = cp437("║") + std::string(maxw + 4, ' ') + cp437("║");
      const int n = top + i;
      if (n >= 1 && n <= items.upper()) {
        const std::string item = items[n].substr(0, static_cast<size_t>(maxw));
        const int at = roundEven((maxw + 6 - static_cast<int>(item.size())) / 2.0 + 1);
        line.replace(at - 1, item.size(), item);
      }
      int r = row + toff + i;
      PROW(r, col, line);
    }
  }
  void paintBar() const {
    CURSOR(barRow(), col + 1);
    PAINT(maxw + 4);
  }
  void highlight() const {
    if (count == 0) return;
    BARCOLR();
    paintBar();
    MARKCOLR();
    PRINTAT(barRow(), col + 1, std::string(1, kRight));
    PRINTAT(barRow(), col + maxw + 4, std::string(1, kLeft));
  }
  void unhighlight() const {
    if (count == 0) return;
    boxColour();
    paintBar();
    PRINTAT(barRow(), col + 1, " ");
    PRINTAT(barRow(), col + maxw + 4, " ");
  }
  void arrow(char glyph) const {
    boxColour();
    PRINTAT(bottom(), col + maxw + 1, std::string(1, glyph));
  }
  void indicators() const {
    if (count == 0 || !scroll) return;
    thumbColour();
    PRINTAT(thumbRow(), col + maxw + 5, std::string(1, kThumb));
    arrow(top == count - lines ? kArrowUp : top == 0 ? kArrowDown : kArrowBoth);
  }
  void clearThumb() const {
    if (count == 0 || !scroll) return;
    boxColour();
    PRINTAT(thumbRow(), col + maxw + 5, cp437("║"));
  }
  // A state from another list must not put the bar outside the box.
  void clampPosition() {
    cur = std::clamp(cur, 1, std::max(count, 1));
    const int shown = std::max(lines, 1);
    top = std::clamp(top, std::max(0, cur - shown), std::min(cur - 1, std::max(0, count - shown)));
  }
};

enum class Redraw { Highlight, Items, Full };

// First-letter jump: the next item after the current one, wrapping, whose first non-blank
// character is k.
bool jumpTo(List& l, char k) {
  for (int e = l.cur % l.count + 1; e != l.cur; e = e % l.count + 1) {
    const std::string& item = l.items[e];
    const size_t p = item.find_first_not_of(' ');
    if (p == std::string::npos || upperAscii(item[p]) != k) continue;
    l.cur = e;
    if (l.cur - l.top > l.lines) l.top = l.cur - l.limit;
    if (l.cur <= l.top) l.top = l.cur - 1;
    return true;
  }
  return false;
}

// Type-ahead: the first item from the start whose beginning, in upper case, is search.
bool typeAhead(List& l, const std::string& search) {
  const int from = search.size() > 1 ? l.cur : 1;
  for (int e = from; e <= l.items.upper(); ++e) {
    if (upperAscii(PADR(l.items[e], static_cast<int>(search.size()))) != search) continue;
    l.cur = e;
    l.top = std::max(0, e - l.limit);
    return true;
  }
  return false;
}

// Acts on one navigation key; returns what has to be drawn again.
Redraw move(List& l, int code) {
  switch (code) {
    case scan::Up:
      if (l.cur == 1) break;
      if (--l.cur <= l.top) {
        --l.top;
        return Redraw::Items;
      }
      return Redraw::Highlight;
    case scan::Down:
      if (l.cur == l.count) break;
      if (++l.cur - l.top > l.limit) {
        ++l.top;
        return Redraw::Items;
      }
      return Redraw::Highlight;
    case scan::PgUp: {
      const int n = std::min(l.limit, l.top);
      l.top -= n;
      l.cur -= n;
      return Redraw::Items;
    }
    case scan::PgDn: {
      int n = l.limit;
      if (l.top + 2 * l.limit > l.count) n = l.count - l.limit - l.top;
      if (n < 0) break;
      l.top += n;
      l.cur += n;
      return Redraw::Items;
    }
    case scan::Home:
      if (l.cur == 1) break;
      if (l.cur == l.top + 1) {
        l.cur = 1;
        l.top = 0;
        return Redraw::Items;
      }
      l.cur = l.top + 1;
      return Redraw::Highlight;
    case scan::End:
      if (l.cur == l.count) break;
      if (l.cur - l.top == l.lines) {
        l.cur = l.count;
        l.top = std::max(0, l.count - l.limit);
        return Redraw::Items;
      }
      l.cur = l.top + l.lines;
      return Redraw::Highlight;
  }
  BEEP();
  return Redraw::Items;
}

bool isMove(int code) {
  return code == scan::Up || code == scan::Down || code == scan::PgUp || code == scan::PgDn ||
         code == scan::Home || code == scan::End;
}

std::string stateOf(const List& l) {
  std::string s;
  for (int v : {l.cur, l.top, l.maxw, l.count, l.lines, l.scroll ? -1 : 0}) s += mki(v);
  return s;
}

}  // namespace

int BOUNCE(int row, int col, int lineLimit, ListStyle style, std::string_view title, Items items,
           Topic helpTopic, std::string& state, std::string_view current) {
  const bool keepScreen = style.restoresScreen();
  std::string saved;
  if (keepScreen) saved = SCRSAVE();
  const HelpTopic help(helpTopic);

  List l(items, title);
  if (style.messageColours()) {
    l.boxColour = MSGCOLR;
    l.thumbColour = MSGHILT;
  }
  l.limit = std::max(1, lineLimit);  // a list shows at least one line
  l.count = countOf(items);
  l.maxw = std::max<int>(10, static_cast<int>(title.size()));
  for (int i = 1; i <= l.count; ++i)
    l.maxw = std::max<int>(l.maxw, static_cast<int>(items[i].size()));
  l.lines = std::min(l.limit, l.count);
  l.scroll = l.limit < l.count;

  if (state.size() == kStateSize) {
    l.cur = getI16(state, 0);
    l.top = getI16(state, 2);
  }
  if (!current.empty()) {
    for (int e = 1; e <= l.count; ++e) {
      if (items[e] != current) continue;
      l.cur = e;
      l.top = std::max(0, e - l.limit);
      break;
    }
  }
  l.clampPosition();
  l.row = row;
  if (row == 0) l.row = std::max(1, 13 - floorDiv(l.lines + 2 + l.toff, 2));
  l.col = col;
  if (col == 0) l.col = std::max(1, 41 - floorDiv(l.maxw + 6, 2));

  std::string search;
  Redraw redraw = Redraw::Full;
  for (;;) {
    if (redraw == Redraw::Full) l.drawBox();
    if (redraw != Redraw::Highlight) l.drawItems();
    l.highlight();
    l.indicators();

    Key key = GETKEY();
    l.clearThumb();
    l.unhighlight();

    if (key.ch() == kEsc) {
      if (keepScreen) SCRREST(saved);
      return 0;
    }
    if (key.ch() == kEnter) {
      l.highlight();
      if (keepScreen) SCRREST(saved);
      if (l.count == 0) return 0;
      if (state != "!") state = stateOf(l);
      return l.cur;
    }
    if (l.count == 0) {
      BEEP();
      redraw = Redraw::Items;
      continue;
    }
    const bool alt = ALTKEY(key);
    const char c = key.ch();
    if (alt || (key.isCharacter() && !search.empty())) {
      search += upperAscii(c);
      if (!typeAhead(l, search)) {
        BEEP();
        search.clear();
      }
      redraw = Redraw::Full;
    } else if (key.isCharacter()) {
      if (!jumpTo(l, upperAscii(c))) BEEP();
      redraw = Redraw::Items;
    } else {
      search.clear();
      const int code = key.scan();
      if (isMove(code)) {
        redraw = move(l, code);
      } else {
        BEEP();
        redraw = Redraw::Items;
      }
    }
  }
}

void BOUNCEDR(int row, int col, std::string_view title, Items items, std::string_view state) {
  if (state.size() < kStateSize) return;
  List l(items, title);
  l.row = row;
  l.col = col;
  l.cur = getI16(state, 0);
  l.top = getI16(state, 2);
  // A damaged state still draws within the screen.
  l.maxw = std::clamp<int>(getI16(state, 4), 0, kCols);
  l.count = getI16(state, 6);
  l.lines = std::clamp<int>(getI16(state, 8), 0, kRows);
  l.scroll = getI16(state, 10) != 0;
  l.drawBox();
  l.drawItems();
  if (l.count > 0) {
    BARCOLR();
    l.paintBar();
  }
  if (l.scroll) l.arrow(l.cur == l.count ? kArrowUp : l.cur == 1 ? kArrowDown : kArrowBoth);
}

}  // namespace orv
