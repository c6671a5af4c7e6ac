#include "editor/canvas_keys.h"

#include <array>
#include <string>

#include "base/bytes.h"
#include "base/pad.h"
#include "editor-shared/canvas_windows.h"
#include "editor-shared/editor_colors.h"
#include "editor/canvas_loop.h"
#include "editor/functions.h"
#include "editor/menu_bar.h"
#include "editor/undo.h"
#include "editor/window_editor.h"
#include "forms/element.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "screen/color_schemes.h"
#include "screen/message_box.h"

namespace orv {
namespace {

// The note of the last undo or redo ("Undone: typing"), on line 25 until the next key.
std::string g_note;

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

void removeElem(VxState& S, int w, int n) {
  for (int i = n; i < S.ELEMCNT[w]; ++i) S.ELEM(w, i) = S.ELEM(w, i + 1);
  S.ELEM(w, S.ELEMCNT[w]).clear();
  --S.ELEMCNT[w];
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

// Runs the function of code; a value ends the window edit. A function of an overlay program
// ends it at once: the window loop starts the program.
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

Reaction leaveWith(CanvasEdit& e, LoopCode code) {
  e.leave = code;
  return Reaction::Leave;
}

// ---- the actions ---------------------------------------------------------------------------

using Action = Reaction (*)(CanvasEdit& e, const Key& key);

Reaction refuseCarried() {
  ERRMSG(
      "A data element is currently active. Please anchor it by~pressing Ins before "
      "selecting an item from the menu.~");
  return Reaction::Redraw;
}

Reaction undoRedo(CanvasEdit& e, const Key& key) {
  VxState& S = e.S;
  settle(S, e.st, e.here);
  const bool undo = key == altKey('u');
  std::optional<HistMove> m = undo ? HISTUNDO(S) : HISTREDO(S);
  if (!m) {
    BEEP();
    return Reaction::Handled;
  }
  e.st = CanvasSteps{};
  if (S.ACTIVE != 0) e.st.split = true;
  g_note = (undo ? "Undone: " : "Redone: ") + m->name;
  if (m->at.w >= 1 && m->at.w <= kWindows) {
    CURSORTO(S, m->at.w, m->at.line, m->at.col);
    if (m->at.w != e.w || S.WINVIS[e.w] == 0) {
      S.CURWIN = m->at.w;
      return leaveWith(e, LoopCode::EditCurrent);
    }
  }
  return Reaction::Redraw;
}

// The carried element goes into the window's list where the cursor is.
Reaction putDownKey(CanvasEdit& e, const Key&) {
  if (e.S.ACTIVE == 0) return Reaction::Ignored;
  endRun(e.S, e.st, e.here);
  if (!putDown(e.S, e.w)) return Reaction::Handled;
  endElement(e.S, e.st, ElemEnd::Put, e.here);
  return Reaction::Redraw;
}

// Esc puts a carried element down; with none it leaves for the next window.
Reaction escape(CanvasEdit& e, const Key& key) {
  if (e.S.ACTIVE != 0) return putDownKey(e, key);
  settle(e.S, e.st, e.here);
  return leaveWith(e, LoopCode::Next);
}

Reaction drop(CanvasEdit& e, const Key&) {
  VxState& S = e.S;
  if (S.ACTIVE == 0) return Reaction::Ignored;
  endRun(S, e.st, e.here);
  S.CURELEM.clear(), S.ELEMHELP.clear(), S.SCRBUF.clear();
  S.ACTIVE = 0;
  S.DIRTY = -1;
  endElement(S, e.st, ElemEnd::Drop, e.here);
  return Reaction::Redraw;
}

Reaction parameters(CanvasEdit& e, const Key&) {
  VxState& S = e.S;
  if (S.ACTIVE == 0) return Reaction::Ignored;
  if (e.st.open != Pending::Element) {
    settle(S, e.st, e.here);
    e.st.open = Pending::Element, e.st.before = e.here;
  }
  const std::string rec = S.CURELEM;
  if (EditResult r = perform(S, MenuCode::ElementParams)) return leaveWith(e, *r);
  if (S.CURELEM != rec) e.st.params = true;
  return Reaction::Handled;
}

// Only an element whose first character is under the cursor is taken; the latest in the list
// when several start there.
Reaction pickUp(CanvasEdit& e, const Key&) {
  VxState& S = e.S;
  if (S.ACTIVE != 0) return Reaction::Ignored;  // typed as character 10
  settle(S, e.st, e.here);
  for (int n = S.ELEMCNT[e.w]; n >= 1; --n) {
    const std::string& rec = S.ELEM(e.w, n);
    if (elemLine(rec) == e.here.line && elemCol(rec) == e.here.col) {
      holdElem(S, rec);
      removeElem(S, e.w, n);
      e.st = CanvasSteps{Pending::Element, 0, e.here, "", false, false};
      return Reaction::Redraw;
    }
  }
  BEEP();
  return Reaction::Handled;
}

// The other page of the form; refused while an element is carried, as the menu is, since the
// element cannot leave its window.
Reaction page(CanvasEdit& e, const Key& key) {
  if (e.S.ACTIVE != 0) return refuseCarried();
  settle(e.S, e.st, e.here);
  const MenuCode code = key.scan() == scan::CtrlPgUp ? MenuCode::PageOne : MenuCode::PageTwo;
  if (EditResult r = perform(e.S, code)) return leaveWith(e, *r);
  return Reaction::Handled;
}

// A menu item chosen: refused while an element is carried, else its function as one step
// (Data Field and Totals leave a new element carried, whose step ends where it is put).
Reaction menu(CanvasEdit& e, MenuCode code) {
  VxState& S = e.S;
  if (S.ACTIVE != 0) return refuseCarried();
  settle(S, e.st, e.here);
  EditResult r = perform(S, code);
  const std::string name = MENUITEM(code);
  const VxSpot after = spotOf(S, e.w);
  if (S.ACTIVE != 0) {
    e.st = CanvasSteps{Pending::Element, 0, after, name, false, false};
  } else {
    HISTCOMMIT(S, name, e.here, after);
  }
  if (S.DIRTY == 0) HISTSAVED(S);
  if (r && r->overlay() != OverlayFunc::None) S.UNDO.pendingName = name, S.UNDO.pendingAt = after;
  if (r) return leaveWith(e, *r);
  return Reaction::Handled;
}

// The window text editor: a run of typing or of deleting on one line stays one open step.
Reaction edit(CanvasEdit& e, const Key& key) {
  VxState& S = e.S;
  CanvasSteps& st = e.st;
  const int sc = key.scan();
  const Pending run = runOf(key);
  if (run != Pending::None) {
    if (st.open != run || st.line != e.here.line) {
      settle(S, st, e.here);
      st.open = run, st.line = e.here.line, st.before = e.here;
    }
  } else if (st.open != Pending::Element || (sc == scan::F7 || sc == scan::F8)) {
    settle(S, st, e.here);
  }
  const WindowRedraw code = WEDIT(S, e.w, key);
  if (code == WindowRedraw::Inserted || code == WindowRedraw::Deleted) {
    adjustAnchored(S, e.w, code, e.here.line);
    HISTCOMMIT(S, code == WindowRedraw::Inserted ? "line inserted" : "line deleted", e.here,
               e.here);
  }
  REDRAW(S, e.w, code);
  return Reaction::Handled;
}

// The canvas's own keys: characters by their code, extended keys by their scan code.
struct KeyTable {
  std::array<Action, 256> chars{}, scans{};
};

KeyTable bindKeys() {
  KeyTable keys;
  keys.chars[kEsc] = escape;
  keys.chars[kEnter] = parameters;
  keys.chars[kCtrlEnter] = pickUp;
  keys.scans[scan::Ins] = putDownKey;
  keys.scans[scan::Del] = drop;
  keys.scans[scan::CtrlPgUp] = page;
  keys.scans[scan::CtrlPgDn] = page;
  keys.scans[altKey('u').scan()] = undoRedo;
  keys.scans[altKey('r').scan()] = undoRedo;
  return keys;
}

Action boundTo(const Key& key) {
  static const KeyTable keys = bindKeys();
  if (key.isExtended()) return keys.scans[static_cast<size_t>(key.scan())];
  if (key.isCharacter()) return keys.chars[static_cast<unsigned char>(key.ch())];
  return nullptr;
}

}  // namespace

Reaction CANVASKEY(CanvasEdit& e, const Key& key) {
  if (Action act = boundTo(key)) {
    const Reaction r = act(e, key);
    if (r != Reaction::Ignored) return r;
  }
  if (MenuCode code = MENUKEY(key, clr::Menu); code != MenuCode::None) return menu(e, code);
  return edit(e, key);
}

bool showNote() {
  if (g_note.empty()) return false;
  SETCLR(clr::Menu);
  PRINTAT(25, 1, PADR(" " + g_note, kCols));
  return true;
}

bool clearNote() {
  if (g_note.empty()) return false;
  g_note.clear();
  return true;
}

}  // namespace orv
