/*
 * Runs the key loop of the current canvas window and does its drawing. In each round EDITWIN
 * paints the status line, the cursor and a carried element, waits for a key, takes the temporary
 * marks off again and hands the key to CANVASKEY, whose Reaction decides between going on, a full
 * redraw and leaving. Window text is drawn before the elements, which lie on top of it.
 */
#include "editor/canvas_loop.h"

#include <string>
#include <utility>

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/pad.h"
#include "editor-shared/canvas_windows.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/help_topics.h"
#include "editor-shared/print_names.h"
#include "editor-shared/resource_window.h"
#include "editor/canvas_keys.h"
#include "editor/data_fields.h"
#include "editor/menu_bar.h"
#include "editor/undo_steps.h"
#include "forms/element.h"
#include "runtime/display.h"
#include "runtime/help.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "screen/color_schemes.h"

namespace orv {
namespace {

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
  // Reads the character back from the screen and prints it again in the given scheme, so one
  // function both sets and removes the mark.
  PRINTAT(2, col, std::string(1, static_cast<char>(cellAt(2, col).ch)));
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
  // EDITWIN replaces this blank buffer with the real screen before it restores from it.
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
  // The 13-character tag takes offsets 66 to 78, so it covers the end of a long form name.
  line.replace(79 - tag.size(), tag.size(), tag);
  PRINTAT(25, 1, line + " ");
}

void REDRAW(const VxState& S, int w, WindowRedraw code) {
  switch (code) {
    case WindowRedraw::All:
      DRAWRULER(S);
      for (int v = 1; v <= kWindows; ++v) drawWindow(S, v);
      break;
    case WindowRedraw::Line:
      DRAWLINE(S, w);
      // The repainted text row covers the elements on it, so they are drawn again.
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
  CanvasEdit e{S, S.CURWIN, {}, {}};
  // Kept apart from CURWIN, which an undo may point at another window before this edit ends.
  const int w = e.w;
  WINSTATE(S);
  FIELDLISTRESET();
  FULLREDRAW(S);
  showNote();
  if (S.ACTIVE != 0) e.st.split = true;  // carried in by an undo or redo
  for (;;) {
    HELPCTX(S.ACTIVE != 0 ? vxtopic::PickedUpElement : vxtopic::Canvas);
    statusLine(S, w);
    rulerMark(S, clr::RulerCursor);
    CURON(S.WINROW[w] + S.WPOS(w, 2), S.HPOS[2] + S.LEFTCOL - 1);
    if (S.ACTIVE != 0) {
      // The screen is saved just before the element is drawn, so the restore after the key removes
      // it from the old cursor position.
      S.SCRBUF = SCRSAVE();
      setElemPos(S.CURELEM, cursorLine(S, w), cursorCol(S));
      DRAWELEM(S, w, S.CURELEM, 1);
    }
    Key key;
    try {
      key = GETKEY();
    } catch (const LeaveRequested&) {
      settle(S, e.st, spotOf(S, w));  // the run typed so far stays a step of its own
      throw;
    }
    if (S.ACTIVE != 0) SCRREST(S.SCRBUF);
    // Must follow the restore, whose image still holds the mark, and come before the key's action,
    // which may move HPOS and with it the column to unmark.
    rulerMark(S, clr::Ruler);
    if (clearNote()) DRAWLINE25(S);
    e.here = spotOf(S, w);
    switch (CANVASKEY(e, key)) {
      case Reaction::Leave:
        return e.leave;
      case Reaction::Redraw:
        FULLREDRAW(S);
        showNote();
        break;
      case Reaction::Handled:
      case Reaction::Ignored:
        break;
    }
  }
}

}  // namespace orv
