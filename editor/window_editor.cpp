/*
 * Turns one key into a change of a canvas window's text, cursor or view and answers with the
 * redraw that change calls for. WEDIT builds a Cursor over the shared state block, offers an
 * extended key to alongLine, betweenLines and editText until one claims it, and handles Enter,
 * Backspace, Tab and typed characters itself. Text, cursor and modes live in the block; only the
 * last typed character is kept here. Lines and columns count from 1, while top and left count what
 * is scrolled off, so a position is the offset plus the place in the view.
 */
#include "editor/window_editor.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/pad.h"
#include "editor-shared/canvas_windows.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"

namespace orv {
namespace {

// Set where WEDIT takes a typed character and shared by all windows; while it is empty, type
// leaves the text alone.
std::string g_lastTyped;  // repeated by F3

// Cursor and view of one window, with the moves the keys share.
struct Cursor {
  VxState& S;
  int w;
  int& top() { return S.WPOS(w, 1); }
  int& row() { return S.WPOS(w, 2); }
  // HPOS has no window index, so a sideways scroll applies across windows; that is why it is
  // answered with All and not Window.
  int& left() { return S.HPOS[1]; }
  int& col() { return S.HPOS[2]; }
  int line() const { return S.WPOS(w, 1) + S.WPOS(w, 2); }
  int column() const { return S.HPOS[1] + S.HPOS[2]; }
  int vis() const { return S.WINVIS[w]; }
  int len() const { return S.WINLEN[w]; }
  // Brings a line to MAXCOL characters before handing out a reference to it, so callers can index
  // or insert at any column up to MAXCOL.
  std::string& text(int L) {
    std::string& t = S.TEXT(w, L + 1);
    if (t.size() != static_cast<size_t>(S.MAXCOL)) t = PADR(t, S.MAXCOL);
    return t;
  }

  // One column left or right; true when the view scrolled.
  bool stepLeft() {
    // The caller must have ruled out column 1, or left would become -1; stepRight likewise relies
    // on a column below MAXCOL.
    if (col() > 1) return --col(), false;
    return --left(), true;
  }
  bool stepRight() {
    if (col() < S.VIEWW) return ++col(), false;
    return ++left(), true;
  }
  void home() { left() = 0, col() = 1; }
  // Cursor to column t, scrolling only when t is outside the view.
  WindowRedraw toColumn(int t) {
    if (t >= left() + 1 && t <= left() + S.VIEWW) {
      col() = t - left();
      return WindowRedraw::None;
    }
    // A target outside the view lands on the right edge, even when the move is to the left: with
    // VIEWW 50, column 59 gives col 50 and left 9.
    if (t > S.VIEWW) {
      col() = S.VIEWW, left() = t - S.VIEWW;
    } else {
      left() = 0, col() = t;
    }
    return WindowRedraw::All;
  }
  // Cursor to window line T, scrolling only when T is outside the view.
  void toLine(int T) {
    if (T < top() + 1) {
      top() = T - 1, row() = 1;
    } else if (T > top() + vis()) {
      top() = T - vis(), row() = vis();
    } else {
      row() = T - top();
    }
  }
};

WindowRedraw beep() {
  BEEP();
  return WindowRedraw::None;
}

WindowRedraw scrolled(WindowRedraw code) {
  SCRLNOTE();
  return code;
}

// Cursor to column t, with the scroll note when the view moved.
WindowRedraw jumpTo(Cursor& c, int t) {
  const WindowRedraw r = c.toColumn(t);
  return r == WindowRedraw::All ? scrolled(r) : r;
}

WindowRedraw type(Cursor& c, const std::string& k) {
  c.S.DIRTY = -1;
  if (!k.empty()) {
    std::string& t = c.text(c.line());
    size_t at = static_cast<size_t>(c.column() - 1);
    if (c.S.INSMODE != 0) {
      t.insert(at, k);
      // The insertion pushes the end of the line past MAXCOL; cutting it back loses the last
      // character.
      t.resize(static_cast<size_t>(c.S.MAXCOL));
    } else {
      t[at] = k[0];
    }
  }
  // The character has been stored by now; the beep only says that the cursor cannot advance.
  if (c.column() == c.S.MAXCOL) {
    BEEP();
    return WindowRedraw::Line;
  }
  return c.stepRight() ? scrolled(WindowRedraw::All) : WindowRedraw::Line;
}

// The keys that move the cursor along its line; nullopt for any other key.
std::optional<WindowRedraw> alongLine(Cursor& c, int code) {
  VxState& S = c.S;
  const int L = c.line(), C = c.column();
  switch (code) {
    case scan::ShiftTab: {
      // Index C - 2 is the column just left of the cursor, so a stop under the cursor is not found
      // again.
      size_t p = C > 1 ? S.RULER[1].rfind(kTabStop, static_cast<size_t>(C - 2)) : std::string::npos;
      if (p == std::string::npos) return beep();
      return jumpTo(c, static_cast<int>(p) + 1);
    }
    case scan::Home:
      if (C == 1) return beep();
      c.home();
      return scrolled(WindowRedraw::All);
    case scan::End: {
      // Column 140 is not looked at: the cursor can only go to the column after the text.
      const std::string& t = c.text(L);
      size_t k = t.find_last_not_of(' ', static_cast<size_t>(S.MAXCOL - 2));
      if (k == std::string::npos) {
        BEEP();
        c.home();
        return scrolled(WindowRedraw::All);
      }
      // k counts from 0: text ending in column 12 gives k = 11 and puts the cursor in column 13.
      return jumpTo(c, static_cast<int>(k) + 2);
    }
    case scan::Left:
      if (C == 1) return beep();
      return c.stepLeft() ? scrolled(WindowRedraw::All) : WindowRedraw::None;
    case scan::CtrlLeft: {
      if (C == 1) return beep();
      if (c.col() > 10) return c.col() -= 10, WindowRedraw::None;
      // Too near the left edge to move within the view, the cursor goes to its first column: left
      // 20 and col 4 (column 24) become left 13 and col 1 (column 14).
      int t = std::max(1, C - 10), old = c.left();
      c.left() = t - 1, c.col() = 1;
      return c.left() != old ? scrolled(WindowRedraw::All) : WindowRedraw::None;
    }
    case scan::Right:
      if (C == S.MAXCOL) return beep();
      return c.stepRight() ? scrolled(WindowRedraw::All) : WindowRedraw::None;
    case scan::CtrlRight: {
      if (C == S.MAXCOL) return beep();
      if (c.col() < S.VIEWW - 9) return c.col() += 10, WindowRedraw::None;
      int old = c.left();
      // The part of the ten columns that does not fit in the view becomes scroll: with VIEWW 70,
      // col 65 and left 0 give by = 5, so col 70 and left 5. The cap on left keeps the cursor
      // within MAXCOL.
      int by = c.col() - S.VIEWW + 10;
      c.col() = S.VIEWW;
      c.left() = std::min(c.left() + by, S.MAXCOL - S.VIEWW);
      return c.left() != old ? scrolled(WindowRedraw::All) : WindowRedraw::None;
    }
    default:
      return std::nullopt;
  }
}

// The keys that move the cursor to another line; nullopt for any other key.
std::optional<WindowRedraw> betweenLines(Cursor& c, int code) {
  const int L = c.line(), C = c.column();
  switch (code) {
    case scan::CtrlHome:
      if (L == 1 && C == 1) return beep();
      c.top() = 0, c.row() = 1;
      c.home();
      return scrolled(WindowRedraw::All);
    case scan::CtrlEnd: {
      int last = 0;
      for (int l = c.len() - 1; l >= 1 && last == 0; --l)
        if (c.text(l).find_first_not_of(' ') != std::string::npos) last = l;
      if (last == 0) BEEP();
      c.toLine(last + 1);
      c.home();
      return scrolled(WindowRedraw::All);
    }
    case scan::Up:
      if (L == 1) return beep();
      if (c.row() > 1) return --c.row(), WindowRedraw::None;
      --c.top();
      return scrolled(WindowRedraw::Window);
    case scan::PgUp:
      if (L == 1) return beep();
      // The first press only goes to the top row of the view; the next one turns the page.
      if (c.row() != 1) return c.row() = 1, WindowRedraw::None;
      c.top() = std::max(0, c.top() - c.vis());
      return scrolled(WindowRedraw::Window);
    case scan::Down:
      if (L == c.len()) return beep();
      if (c.row() < c.vis()) return ++c.row(), WindowRedraw::None;
      ++c.top();
      return scrolled(WindowRedraw::Window);
    case scan::PgDn:
      if (L == c.len()) return beep();
      if (c.row() != c.vis()) return c.row() = c.vis(), WindowRedraw::None;
      // The last page stays full: 20 lines, 8 visible and top 8 give top 12, not 16. The limit
      // cannot be negative, since here the cursor is on the bottom row and above the last line.
      c.top() = std::min(c.top() + c.vis(), c.len() - c.vis());
      return scrolled(WindowRedraw::Window);
    default:
      return std::nullopt;
  }
}

// The keys that change the text or the typing mode; nullopt for any other key.
std::optional<WindowRedraw> editText(Cursor& c, int code) {
  VxState& S = c.S;
  const int L = c.line(), C = c.column();
  switch (code) {
    case scan::Ins:
      S.INSMODE = S.INSMODE != 0 ? 0 : -1;
      return WindowRedraw::None;
    case scan::Del: {
      std::string& t = c.text(L);
      t.erase(static_cast<size_t>(C - 1), 1);
      // The added blank keeps the line at MAXCOL characters.
      t += ' ';
      S.DIRTY = -1;
      return WindowRedraw::Line;
    }
    case scan::F7:
      // Copying runs from the bottom up so that each line is read before it is overwritten; the
      // window's last line is lost.
      for (int l = c.len(); l > L; --l) c.text(l) = c.text(l - 1);
      c.text(L) = std::string(static_cast<size_t>(S.MAXCOL), ' ');
      S.DIRTY = -1;
      return WindowRedraw::Inserted;
    case scan::F8:
      // Runs top down for the same reason as F7 runs bottom up. On the last line nothing is copied
      // and the line is just blanked.
      for (int l = L; l < c.len(); ++l) c.text(l) = c.text(l + 1);
      c.text(c.len()) = std::string(static_cast<size_t>(S.MAXCOL), ' ');
      S.DIRTY = -1;
      return WindowRedraw::Deleted;
    case scan::F3:
      return type(c, g_lastTyped);
    default:
      return std::nullopt;
  }
}

// An extended key: a move along the line or between lines, or an edit; any other beeps.
WindowRedraw extended(Cursor& c, int code) {
  if (auto r = alongLine(c, code)) return *r;
  if (auto r = betweenLines(c, code)) return *r;
  if (auto r = editText(c, code)) return *r;
  return beep();
}

}  // namespace

void CURSORTO(VxState& S, int w, int L, int C) {
  // Without a line or a visible row the clamp below would have an empty range, so the cursor stays
  // as it is.
  if (S.WINLEN[w] < 1 || S.WINVIS[w] < 1) return;
  Cursor c{S, w};
  c.toLine(std::clamp(L, 1, S.WINLEN[w]));
  c.toColumn(std::clamp(C, 1, S.MAXCOL));
}

WindowRedraw WEDIT(VxState& S, int w, const Key& key) {
  Cursor c{S, w};
  if (key.isExtended()) return extended(c, key.scan());
  if (!key.isCharacter()) return beep();
  const int L = c.line(), C = c.column();
  switch (key.ch()) {
    case kEnter: {
      // Noted before home resets left; afterwards there would be no telling that the view had
      // scrolled.
      bool sideways = c.left() != 0;
      c.home();
      if (L == c.len()) {
        BEEP();
        return sideways ? scrolled(WindowRedraw::All) : WindowRedraw::None;
      }
      if (c.row() < c.vis()) {
        ++c.row();
        return sideways ? scrolled(WindowRedraw::All) : WindowRedraw::None;
      }
      ++c.top();
      return scrolled(WindowRedraw::All);
    }
    case kBackspace: {
      if (C == 1) return beep();
      bool moved = c.stepLeft();
      std::string& t = c.text(L);
      // C is the column before the step, so the character to its left is at index C - 2: from
      // column 5, index 3 goes.
      size_t at = static_cast<size_t>(C - 2);
      if (S.INSMODE != 0) {
        t.erase(at, 1);
        t += ' ';
      } else {
        t[at] = ' ';
      }
      S.DIRTY = -1;
      return moved ? scrolled(WindowRedraw::All) : WindowRedraw::Line;
    }
    case kTab: {
      // Index C is the column after the cursor, so the search starts beyond a stop the cursor is
      // already on.
      size_t p = S.RULER[1].find(kTabStop, static_cast<size_t>(C));
      if (p == std::string::npos) return beep();
      return jumpTo(c, static_cast<int>(p) + 1);
    }
    default:
      g_lastTyped = key.bytes();
      return type(c, g_lastTyped);
  }
}

}  // namespace orv
