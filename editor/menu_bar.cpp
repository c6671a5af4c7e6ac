#include "editor/menu_bar.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "editor-shared/editor_colors.h"
#include "editor-shared/help_topics.h"
#include "runtime/cp437.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "runtime/text.h"
#include "screen/alt_keys.h"
#include "screen/color_schemes.h"
#include "screen/prompt_lines.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

// The table as written: title, then item and function code pairs, "eol"; "eom" ends it.
constexpr std::string_view kTable[] = {
    " Form,Load ...,12,Save,14,New,16,Delete ...,15,Copy ...,25,Quit,1,eol",
    " Data,Data Field ...,2,Combine Fields ...,8,Join File ...,9,Formula ...,10,Totals ...,11,eol",
    " Options,Colors ...,4,Printer Codes ...,22,DP Style Sheets ...,20,Resource Window,5,Field "
    "Name Overhang,19,Text/Data Anchor,23,Hide Data,24,Save Options,18,eol",
    " Layout,Lines ...,6,Print Attributes ...,21,Tabs,7,Erase Tabs,17,eol",
    "eom",
};
constexpr int kMaxMenus = 7, kMaxItems = 10;

struct Item {
  int code;
  std::string text;
};
struct Menu {
  int col;  // screen column of the blank before the title
  std::string title;
  std::vector<Item> items;
};

std::string g_bar;
std::vector<Menu> g_menus;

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

// Runs open menu m; returns the function code, 0 for Esc, or -1 / -2 to open the previous /
// next menu.
int runMenu(const Menu& m, ColorPair pair) {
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
    paintItem(pair.fg, pair.bg);
    if (key.isExtended()) {
      Key alt = key;
      if (ALTKEY(alt)) {
        if (hot(m.items[static_cast<size_t>(cur)]) == alt.ch())
          return m.items[static_cast<size_t>(cur)].code;
        int i = findHot(m, cur, alt.ch());
        if (i >= 0) return m.items[static_cast<size_t>(i)].code;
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
          return -1;
        case scan::Right:
        case scan::F10:
          return -2;
        default:
          BEEP();
      }
      continue;
    }
    if (!key.isCharacter()) {
      BEEP();
      continue;
    }
    if (key.ch() == kEsc) return 0;
    if (key.ch() == kEnter) return m.items[static_cast<size_t>(cur)].code;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(key.ch())));
    int i = findHot(m, cur, letter);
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
  size_t line = 0;
  for (; kTable[line] != "eom" && g_menus.size() < kMaxMenus; ++line) {
    const auto fields = split(kTable[line], ',');
    const std::vector<std::string> f(fields.begin(), fields.end());
    Menu m;
    m.title = f[0].substr(f[0].find_first_not_of(' '));
    m.col = static_cast<int>(g_bar.size()) + 2;
    g_bar += "  " + m.title;
    for (size_t i = 1; i + 1 < f.size() && f[i] != "eol" && m.items.size() < kMaxItems; i += 2)
      m.items.push_back({std::stoi(f[i + 1]), f[i]});
    g_menus.push_back(std::move(m));
  }
}

void MENUBAR(std::string_view right) {
  SETCLR(clr::Menu);
  std::string line = PADR(g_bar, kCols);
  int at = 78 - static_cast<int>(right.size());
  if (at >= 0) line.replace(static_cast<size_t>(at), right.size(), right);
  PRINTAT(1, 1, line);
}

int MENUKEY(const Key& key, int scheme) {
  ColorPair pair = GETCLR(scheme);
  Key k = key;
  if (!ALTKEY(k)) return 0;
  auto first = std::find_if(g_menus.begin(), g_menus.end(),
                            [&](const Menu& m) { return m.title[0] == k.ch(); });
  if (first == g_menus.end()) return 0;
  const int count = static_cast<int>(g_menus.size());
  int m = static_cast<int>(first - g_menus.begin());
  for (;;) {
    if (g_menus[static_cast<size_t>(m)].items.empty()) return 0;
    std::string saved = SCRSAVE();
    PROMPT(25, 1, "Press Esc to exit Menu");
    int code = runMenu(g_menus[static_cast<size_t>(m)], pair);
    SCRREST(saved);
    if (code >= 0) return code;
    m = (m + (code == -1 ? count - 1 : 1)) % count;
  }
}

std::string MENUITEM(int code) {
  for (const Menu& m : g_menus)
    for (const Item& it : m.items)
      if (it.code == code)
        return it.text.ends_with(" ...") ? it.text.substr(0, it.text.size() - 4) : it.text;
  return {};
}

}  // namespace orv
