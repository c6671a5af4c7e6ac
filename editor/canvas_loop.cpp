#include "editor/canvas_loop.h"

#include <string>
#include <utility>

#include "editor-shared/canvas_windows.h"
#include "editor-shared/editor_colors.h"
#include "forms/element.h"
#include "editor-shared/help_topics.h"
#include "editor-shared/print_names.h"
#include "editor-shared/resource_window.h"
#include "editor/data_fields.h"
#include "editor/functions.h"
#include "editor/menu_bar.h"
#include "editor/undo.h"
#include "editor/undo_steps.h"
#include "editor/window_editor.h"
#include "runtime/bytes.h"
#include "runtime/cp437.h"
#include "runtime/display.h"
#include "runtime/help.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "screen/color_schemes.h"
#include "screen/message_box.h"

namespace orv {
namespace {

// Help topic of the keys while a data element follows the cursor.

void drawElems(const VxState& S, int w) {
  if (S.HIDEDATA != 0) return;
  for (int n = 1; n <= S.ELEMCNT[w] && n <= kMaxElem; ++n) DRAWELEM(S, w, S.ELEM(w, n), S.OVERHANG);
}

void drawWindow(const VxState& S, int w) {
  DRAWTEXT(S, w);
  drawElems(S, w);
}

void statusLine(const VxState& S, int w) {
  SETCLR(clr::ActiveTitle);
  const std::string bar = cp437("│");
  PRINTAT(S.WINROW[w], S.VIEWW + S.LEFTCOL - 18,
          bar + " Line" + RJUST(cursorLine(S, w), 3) + " Col" + RJUST(cursorCol(S), 4));
  PRINTAT(S.WINROW[w], S.LEFTCOL + 1,
          std::string(S.INSMODE != 0 ? "Ins" : "O/T") +
              (S.ANCHOR != 0 ? "  Anchored " + bar : "  Free " + bar + "    "));
}

// The ruler cell above the cursor, in the given scheme.
void rulerMark(const VxState& S, int scheme) {
  int col = S.HPOS[2] + S.LEFTCOL - 1;
  SETCLR(scheme);
  PRINTAT(2, col, std::string(1, static_cast<char>(cellAt(2, col).ch)));
}

// A window that already holds its 50 elements refuses another: the element stays active.
bool putDown(VxState& S, int w) {
  if (S.ELEMCNT[w] >= kMaxElem) {
    BEEP();
    return false;
  }
  ++S.ELEMCNT[w];
  S.ELEM(w, S.ELEMCNT[w]) = S.CURELEM;
  S.ACTIVE = 0;
  S.ELEMHELP.clear(), S.SCRBUF.clear(), S.CURELEM.clear();
  S.DIRTY = -1;
  return true;
}

void drop(VxState& S) {
  S.CURELEM.clear(), S.ELEMHELP.clear(), S.SCRBUF.clear();
  S.ACTIVE = 0;
  S.DIRTY = -1;
}

void removeElem(VxState& S, int w, int n) {
  for (int i = n; i < S.ELEMCNT[w]; ++i) S.ELEM(w, i) = S.ELEM(w, i + 1);
  S.ELEM(w, S.ELEMCNT[w]).clear();
  --S.ELEMCNT[w];
}

// Only an element whose first character is under the cursor is taken; the latest in the list
// when several start there.
bool pickUp(VxState& S, int w) {
  const int L = cursorLine(S, w), C = cursorCol(S);
  for (int n = S.ELEMCNT[w]; n >= 1; --n) {
    const std::string& e = S.ELEM(w, n);
    if (elemLine(e) == L && elemCol(e) == C) {
      holdElem(S, e);
      removeElem(S, w, n);
      return true;
    }
  }
  return false;
}

// Anchored elements follow their text line when a line is inserted or deleted at line L.
void adjustAnchored(VxState& S, int w, WindowRedraw code, int L) {
  if (S.ANCHOR == 0) return;
  for (int n = 1; n <= S.ELEMCNT[w];) {
    std::string& e = S.ELEM(w, n);
    if (e.empty()) break;
    int line = elemLine(e);
    bool gone = code == WindowRedraw::Inserted ? line == S.WINLEN[w] : line == L;
    if (gone) {
      removeElem(S, w, n);
      continue;
    }
    if (code == WindowRedraw::Inserted && line >= L) setElemPos(e, line + 1, elemCol(e));
    if (code == WindowRedraw::Deleted && line > L) setElemPos(e, line - 1, elemCol(e));
    ++n;
  }
}

void redraw(VxState& S, int w, WindowRedraw code) {
  switch (code) {
    case WindowRedraw::All:
      DRAWRULER(S);
      for (int v = 1; v <= kWindows; ++v) drawWindow(S, v);
      break;
    case WindowRedraw::Line:
      DRAWLINE(S, w);
      drawElems(S, w);
      break;
    case WindowRedraw::Inserted:
    case WindowRedraw::Deleted:
    case WindowRedraw::Window:
      drawWindow(S, w);
      break;
    case WindowRedraw::None:
      break;
  }
}

// "Undone: typing" on line 25 until the next key.
std::string g_note;

void showNote() {
  if (g_note.empty()) return;
  SETCLR(clr::Menu);
  PRINTAT(25, 1, PADR(" " + g_note, kCols));
}

// Runs the function of code; nullopt to go on editing. A function of an overlay program ends
// the window edit: the window loop starts the program.
EditResult perform(VxState& S, MenuCode code) {
  if (const FunctionRow* row = functionRow(code); row && row->program != Program::Editor)
    return LoopCode::run(row->func);
  EditFunction f = editFunction(code);
  if (!f) {
    BEEP();
    return std::nullopt;
  }
  EditResult r = f(S);
  if (!r) FULLREDRAW(S);
  return r;
}

}  // namespace

void DRAWRULER(const VxState& S) {
  SETCLR(clr::Ruler);
  for (int r = 1; r <= 2; ++r) {
    std::string_view ruler = S.RULER[r];
    PRINTAT(r + 1, S.LEFTCOL,
            PADR(ruler.substr(std::min<size_t>(static_cast<size_t>(S.HPOS[1]), ruler.size())),
                 S.VIEWW));
  }
}

int cursorLine(const VxState& S, int w) {
  return S.WPOS(w, 1) + S.WPOS(w, 2);
}
int cursorCol(const VxState& S) {
  return S.HPOS[1] + S.HPOS[2];
}

void holdElem(VxState& S, std::string rec) {
  S.CURELEM = std::move(rec);
  S.ACTIVE = -1;
  S.ELEMHELP = S.HELPLINE;
  S.SCRBUF = std::string(4000, ' ');
}

void DRAWLINE25(const VxState& S) {
  SETCLR(clr::Menu);
  if (!S.ELEMHELP.empty()) {
    PRINTAT(25, 1, CENTER(S.ELEMHELP, kCols));
    return;
  }
  std::string page = std::to_string(S.PAGE);
  if (S.PAGE >= 0) page = " " + page;
  std::string line = PADR(" " + rtrim(S.FORMNAME) + ", page" + page, 79);
  const std::string tag = "(J/C Invoice)";
  line.replace(79 - tag.size(), tag.size(), tag);
  PRINTAT(25, 1, line + " ");
}

void FULLREDRAW(const VxState& S) {
  MENUBAR(kMenuRight);
  DRAWRULER(S);
  DRAWRES(S);
  for (int w = 1; w <= kWindows; ++w) {
    DRAWTITLE(S, w);
    drawWindow(S, w);
  }
  SETCLR(clr::Shade);
  const std::string shade(static_cast<size_t>(S.VIEWW), static_cast<char>(177));
  for (int r = S.WINROW[3] + S.WINVIS[3] + 1; r <= 24; ++r) PRINTAT(r, S.LEFTCOL, shade);
  DRAWLINE25(S);
}

LoopCode EDITWIN(VxState& S) {
  const int w = S.CURWIN;
  WINSTATE(S);
  FIELDLISTRESET();
  FULLREDRAW(S);
  showNote();
  CanvasSteps st;
  if (S.ACTIVE != 0) st.split = true;  // carried in by an undo or redo
  const Key undoKey = altKey('u'), redoKey = altKey('r');
  for (;;) {
    HELPCTX(S.ACTIVE != 0 ? vxtopic::PickedUpElement : vxtopic::Canvas);
    statusLine(S, w);
    rulerMark(S, clr::RulerCursor);
    CURON(S.WINROW[w] + S.WPOS(w, 2), S.HPOS[2] + S.LEFTCOL - 1);
    if (S.ACTIVE != 0) {
      S.SCRBUF = SCRSAVE();
      setElemPos(S.CURELEM, cursorLine(S, w), cursorCol(S));
      DRAWELEM(S, w, S.CURELEM, 1);
    }
    Key key;
    try {
      key = GETKEY();
    } catch (const LeaveRequested&) {
      settle(S, st, spotOf(S, w));  // the run typed so far stays a step of its own
      throw;
    }
    if (S.ACTIVE != 0) SCRREST(S.SCRBUF);
    rulerMark(S, clr::Ruler);
    if (!g_note.empty()) {
      g_note.clear();
      DRAWLINE25(S);
    }
    const bool active = S.ACTIVE != 0;
    const int sc = key.scan();
    const VxSpot here = spotOf(S, w);
    if (key == undoKey || key == redoKey) {
      settle(S, st, here);
      const bool undo = key == undoKey;
      std::optional<HistMove> m = undo ? HISTUNDO(S) : HISTREDO(S);
      if (!m) {
        BEEP();
        continue;
      }
      st = CanvasSteps{};
      if (S.ACTIVE != 0) st.split = true;
      g_note = (undo ? "Undone: " : "Redone: ") + m->name;
      if (m->at.w >= 1 && m->at.w <= kWindows) {
        CURSORTO(S, m->at.w, m->at.line, m->at.col);
        if (m->at.w != w || S.WINVIS[w] == 0) {
          S.CURWIN = m->at.w;
          return LoopCode::EditCurrent;
        }
      }
      FULLREDRAW(S);
      showNote();
    } else if (key.ch() == kEsc) {
      if (!active) {
        settle(S, st, here);
        return LoopCode::Next;
      }
      if (putDown(S, w)) {
        endElement(S, st, ElemEnd::Put, here);
        FULLREDRAW(S);
      }
    } else if (active && key.ch() == kEnter) {
      if (st.open != Pending::Element) {
        settle(S, st, here);
        st.open = Pending::Element, st.before = here;
      }
      const std::string rec = S.CURELEM;
      if (EditResult r = perform(S, MenuCode::ElementParams)) return *r;
      if (S.CURELEM != rec) st.params = true;
    } else if (!active && key.ch() == kCtrlEnter) {
      settle(S, st, here);
      if (pickUp(S, w)) {
        st = CanvasSteps{Pending::Element, 0, here, "", false, false};
        FULLREDRAW(S);
      } else {
        BEEP();
      }
    } else if (active && sc == scan::Del) {
      drop(S);
      endElement(S, st, ElemEnd::Drop, here);
      FULLREDRAW(S);
    } else if (active && sc == scan::Ins) {
      if (putDown(S, w)) {
        endElement(S, st, ElemEnd::Put, here);
        FULLREDRAW(S);
      }
    } else if (sc == scan::CtrlPgUp || sc == scan::CtrlPgDn) {
      settle(S, st, here);
      if (EditResult r = perform(S, sc == scan::CtrlPgUp ? MenuCode::PageOne : MenuCode::PageTwo))
        return *r;
    } else if (MenuCode code = MENUKEY(key, clr::Menu); code != MenuCode::None) {
      if (active) {
        ERRMSG(
            "A data element is currently active. Please anchor it by~pressing Ins before "
            "selecting an item from the menu.~");
        FULLREDRAW(S);
        continue;
      }
      settle(S, st, here);
      EditResult r = perform(S, code);
      const std::string name = MENUITEM(code);
      const VxSpot after = spotOf(S, w);
      if (S.ACTIVE != 0) {
        st = CanvasSteps{Pending::Element, 0, after, name, false, false};  // Data Field, Totals
      } else {
        HISTCOMMIT(S, name, here, after);
      }
      if (S.DIRTY == 0) HISTSAVED(S);
      if (r && r->overlay() != OverlayFunc::None)
        S.UNDO.pendingName = name, S.UNDO.pendingAt = after;
      if (r) return *r;
    } else {
      const Pending run = runOf(key);
      if (run != Pending::None) {
        if (st.open != run || st.line != here.line) {
          settle(S, st, here);
          st.open = run, st.line = here.line, st.before = here;
        }
      } else if (st.open != Pending::Element || (sc == scan::F7 || sc == scan::F8)) {
        settle(S, st, here);
      }
      const WindowRedraw redrawCode = WEDIT(S, w, key);
      if (redrawCode == WindowRedraw::Inserted || redrawCode == WindowRedraw::Deleted) {
        adjustAnchored(S, w, redrawCode, here.line);
        HISTCOMMIT(S, redrawCode == WindowRedraw::Inserted ? "line inserted" : "line deleted", here,
                   here);
      }
      redraw(S, w, redrawCode);
    }
  }
}

}  // namespace orv
