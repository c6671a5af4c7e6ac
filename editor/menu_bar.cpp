/*
 * Turns the function table into a bar text and a list of pull-down menus, both held in file-level
 * variables that MENUINIT fills, so it has to run before the bar is drawn or a key is looked up.
 * MENUKEY finds the menu of an Alt letter and lets runMenu handle the keys of the open box. What
 * comes back is either a final code or a step to a neighbouring menu, and the loop runs until a
 * code arrives.
 */
#include "editor/menu_bar.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/pad.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/function_codes.h"
#include "editor-shared/help_topics.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "screen/alt_keys.h"
#include "screen/color_schemes.h"
#include "screen/prompt_lines.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

// Room on the screen: 7 menus of 10 items.
constexpr int kMaxMenus = 7, kMaxItems = 10;

// The function table lists the menus one after the other, a new one at each change of title.
constexpr bool fitsTheBar() {
  int menus = 0, items = 0;
  std::string_view title;
  for (const FunctionRow& row : kFunctionTable) {
    if (row.code == MenuCode::None) continue;
    if (row.menu != title) title = row.menu, ++menus, items = 0;
    if (++items > kMaxItems) return false;
  }
  return menus <= kMaxMenus;
}
// An eighth menu title or an eleventh item under one title stops the build.
static_assert(fitsTheBar());

struct Item {
  MenuCode code;
  std::string text;
};
struct Menu {
  int col;  // screen column of the blank before the title
  std::string title;
  std::vector<Item> items;
};

std::string g_bar;
std::vector<Menu> g_menus;

// toupper is undefined for negative values, which a plain char above 127 may have; hence the cast.
char hot(const Item& it) {
  return it.text.empty() ? '\0'
                         : static_cast<char>(std::toupper(static_cast<unsigned char>(it.text[0])));
}

// The next item after cur (cyclically, cur itself last) whose hot letter is letter; -1 if none.
int findHot(const Menu& m, int cur, char letter) {
  int k = static_cast<int>(m.items.size());
  for (int step = 1; step <= k; ++step) {
    int i = (cur + step) % k;
    if (hot(m.items[static_cast<size_t>(i)]) == letter) return i;
  }
  return -1;
}

// How an open menu was left: with the code of the chosen item (None for Esc), or for the menu
// before or after it.
struct Left {
  MenuCode code = MenuCode::None;
  int step = 0;  // -1 the previous menu, 1 the next
};

// Draws the open menu and reads keys until it is left. It needs at least one item, since k is a
// divisor and cur an index; the caller saves and restores the screen.
Left runMenu(const Menu& m, ColorPair pair) {
  const int k = static_cast<int>(m.items.size());
  size_t w = 0;
  for (const Item& it : m.items) w = std::max(w, it.text.size());
  const int iw = static_cast<int>(w);
  COLORS(pair.bg, pair.fg);
  CURSOR(1, m.col);
  PAINT(static_cast<int>(m.title.size()) + 2);
  COLORS(pair.fg, pair.bg);
  std::string rule;
  for (int i = 0; i < iw + 2; ++i) rule += cp437("═");
  int row = 2;
  PROW(row, m.col, cp437("╒") + rule + cp437("╕"));
  for (const Item& it : m.items) PROW(row, m.col, cp437("│ ") + PADR(it.text, iw) + cp437(" │"));
  PROW(row, m.col, cp437("└") + rule + cp437("┘"));
  int cur = 0;
  for (;;) {
    auto paintItem = [&](int fg, int bg) {
      COLORS(fg, bg);
      CURSOR(cur + 3, m.col + 1);
      PAINT(iw + 2);
    };
    paintItem(pair.bg, pair.fg);
    const Key key = GETKEYRAW();  // F1 shows this menu's own help topic
    // The old row loses its highlight before the key can change cur, which paintItem reads at the
    // time of the call.
    paintItem(pair.fg, pair.bg);
    if (key.isExtended()) {
      Key alt = key;
      if (ALTKEY(alt)) {
        // Alt and a letter chooses at once. The current item is tried first, because findHot would
        // prefer another item with the same letter.
        if (hot(m.items[static_cast<size_t>(cur)]) == alt.ch())
          return {m.items[static_cast<size_t>(cur)].code};
        int i = findHot(m, cur, alt.ch());
        if (i >= 0) return {m.items[static_cast<size_t>(i)].code};
        BEEP();
        continue;
      }
      switch (key.scan()) {
        case scan::F1:
          HELP(vxtopic::Menus);
          break;
        case scan::Down:
          cur = (cur + 1) % k;
          break;
        case scan::Up:
          // Adding k keeps the dividend from going negative: cur = 0 with k = 4 gives 3.
          cur = (cur + k - 1) % k;
          break;
        case scan::Home:
        case scan::PgUp:
          cur = 0;
          break;
        case scan::End:
        case scan::PgDn:
          cur = k - 1;
          break;
        case scan::Left:
        case scan::F9:
          return {MenuCode::None, -1};
        case scan::Right:
        case scan::F10:
          return {MenuCode::None, 1};
        default:
          BEEP();
      }
      continue;
    }
    if (!key.isCharacter()) {
      BEEP();
      continue;
    }
    if (key.ch() == kEsc) return {};
    if (key.ch() == kEnter) return {m.items[static_cast<size_t>(cur)].code};
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(key.ch())));
    int i = findHot(m, cur, letter);
    // A plain letter moves the highlight and Enter chooses; i == cur means no other item has the
    // letter.
    if (i < 0 || i == cur) {
      BEEP();
    } else {
      cur = i;
    }
  }
}

}  // namespace

void MENUINIT() {
  g_bar.clear();
  g_menus.clear();
  for (const FunctionRow& row : kFunctionTable) {
    if (row.code == MenuCode::None) continue;
    if (g_menus.empty() || g_menus.back().title != row.menu) {
      Menu m;
      m.title = row.menu;
      // Screen columns count from 1 and two blanks precede each title: the first menu gets column
      // 2, and after a four-letter title the next gets 8.
      m.col = static_cast<int>(g_bar.size()) + 2;
      g_bar += "  " + m.title;
      g_menus.push_back(std::move(m));
    }
    g_menus.back().items.push_back({row.code, std::string(row.item)});
  }
}

void MENUBAR(std::string_view right) {
  SETCLR(clr::Menu);
  std::string line = PADR(g_bar, kCols);
  // at counts from 0: a text of 8 characters starts at 70 and fills columns 71 to 78. One longer
  // than 78 is left out.
  int at = 78 - static_cast<int>(right.size());
  if (at >= 0) line.replace(static_cast<size_t>(at), right.size(), right);
  PRINTAT(1, 1, line);
}

MenuCode MENUKEY(const Key& key, int scheme) {
  ColorPair pair = GETCLR(scheme);
  Key k = key;
  if (!ALTKEY(k)) return MenuCode::None;
  auto first = std::find_if(g_menus.begin(), g_menus.end(),
                            [&](const Menu& m) { return m.title[0] == k.ch(); });
  if (first == g_menus.end()) return MenuCode::None;
  const int count = static_cast<int>(g_menus.size());
  int m = static_cast<int>(first - g_menus.begin());
  for (;;) {
    if (g_menus[static_cast<size_t>(m)].items.empty()) return MenuCode::None;
    // Saved anew for each menu, so that a neighbour opens on a screen without the previous box.
    std::string saved = SCRSAVE();
    PROMPT(25, 1, "Press Esc to exit Menu");
    const Left left = runMenu(g_menus[static_cast<size_t>(m)], pair);
    SCRREST(saved);
    if (left.step == 0) return left.code;
    m = (m + count + left.step) % count;
  }
}

std::string MENUITEM(MenuCode code) {
  const FunctionRow* row = functionRow(code);
  if (!row) return {};
  const std::string_view text = row->item;
  return std::string(text.ends_with(" ...") ? text.substr(0, text.size() - 4) : text);
}

}  // namespace orv
