/*
 * Runs a one-line field that shows one item of a list and lets keys change it. CHOICE takes its
 * colours from the screen cell, picks the starting item, then loops on keys until one leaves the
 * field, a typed character accepts an item or the pop-up list returns one. The index and the
 * padded text in ch change together, so the caller gets a matching pair. CHOICEL splits a text
 * list and hands it on.
 */
#include "screen/choice_field.h"

#include "base/bytes.h"
#include "base/pad.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "screen/calc.h"
#include "screen/cell_colors.h"
#include "screen/picklist.h"
#include "screen/shortlist.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

constexpr int kAltZ = 44;

}  // namespace

// Two empty texts match, an empty and a filled one do not.
bool FIRSTCH(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return a.empty() && b.empty();
  return upperAscii(a[0]) == upperAscii(b[0]);
}

Choice CHOICE(int row, int col, int width, const PopUp& pop, std::string_view initial, Items items,
              Topic helpTopic) {
  const HelpTopic help(helpTopic);
  Choice ch;
  const ColorPair cell = GETCL(row, col);
  const int fg = cell.fg, bg = cell.bg & 7;

  // Items count from 1, and the first empty one ends the list.
  int n = items.upper();
  for (int i = 1; i <= items.upper(); ++i) {
    if (items[i].empty()) {
      n = i - 1;
      break;
    }
  }
  if (n == 0) return ch;

  ch.index = 1;
  if (!initial.empty()) {
    for (int i = 1; i <= n; ++i) {
      // Compared at the length of initial, so the beginning of an item is enough; without a match
      // item 1 stays.
      if (PADR(items[i], static_cast<int>(initial.size())) == initial) {
        ch.index = i;
        break;
      }
    }
  }

  // The reversed first cell is the field's cursor.
  auto show = [&] {
    ch.result = PADR(items[ch.index], width);
    if (ch.result.empty()) return;
    // Backgrounds are kept to 0-7 here: fg 15 on bg 1 reverses to 1 on 7.
    COLORS(bg, fg & 7);
    PRINTAT(row, col, ch.result.substr(0, 1));
    COLORS(fg, bg);
    PRINTAT(row, col + 1, ch.result.substr(1));
  };
  show();

  for (bool done = false; !done;) {
    CURON(row, col);
    const Key key = GETKEY();
    const int code = key.scan();
    if (const auto exit = navigationExit(key)) {
      ch.code = *exit;
      done = true;
    } else if (code == kAltZ) {
      std::string state = "!";
      const int r = BOUNCE(pop.row, pop.col, pop.lines, pop.style, pop.title, items, helpTopic,
                           state, rtrim(ch.result));
      if (r == 0) {
        show();
      } else {
        ch.index = r;
        ch.result = PADR(items[r], width);
        done = true;
      }
    } else if (code == scan::F7 || code == scan::F8 || code == scan::Home || code == scan::End) {
      if (code == scan::F7) ch.index = ch.index == 1 ? n : ch.index - 1;
      if (code == scan::F8) ch.index = ch.index == n ? 1 : ch.index + 1;
      if (code == scan::Home) ch.index = 1;
      if (code == scan::End) ch.index = n;
      show();
    } else if (!key.isCharacter()) {
      BEEP();
    } else if (FIRSTCH(items[ch.index], key.bytes())) {
      done = true;
    } else {
      // Starts after the current item and wraps: with n = 5 and index 4 it tries 5, 1, 2, 3. A
      // single item leaves nothing to try.
      for (int i = ch.index % n + 1; i != ch.index; i = i % n + 1) {
        if (!FIRSTCH(items[i], key.bytes())) continue;
        ch.index = i;
        ch.result = PADR(items[i], width);
        done = true;
        break;
      }
      if (!done) BEEP();
    }
  }

  // Repainting in the field's own colours removes the reversed cell.
  CUROFF();
  COLORS(fg, bg);
  PRINTAT(row, col, ch.result);
  return ch;
}

Choice CHOICEL(int row, int col, int width, const PopUp& pop, std::string_view initial,
               std::string_view list, Topic helpTopic) {
  const auto items = splitItems(list);
  return CHOICE(row, col, width, pop, initial, items, helpTopic);
}

}  // namespace orv
