#include "editor/vxedit.h"

#include "base/cp437.h"
#include "base/pad.h"
#include "editor-shared/canvas_windows.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/form.h"
#include "editor-shared/function_codes.h"
#include "editor-shared/options_file.h"
#include "editor-shared/resource_window.h"
#include "editor/canvas_loop.h"
#include "editor/menu_bar.h"
#include "editor/undo.h"
#include "forms/storage.h"
#include "runtime/display.h"
#include "runtime/help.h"
#include "runtime/keys.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "screen/color_schemes.h"
#include "screen/message_box.h"

namespace orv {
namespace {

// The window after CURWIN that has lines on screen; 0 when no window has any.
int nextWindow(const VxState& S) {
  for (int step = 1; step <= kWindows; ++step) {
    int w = (S.CURWIN + step - 1) % kWindows + 1;
    if (S.WINVIS[w] > 0) return w;
  }
  return 0;
}

}  // namespace

void WAITMSG(std::string_view text) {
  SETCLR(clr::Menu);
  PRINTAT(25, 1, PADR(" " + std::string(text) + " ...", kCols));
  ColorPair p = GETCLR(clr::Menu);
  COLORS(p.fg + 16, p.bg);
  PRINTAT(25, 76, "WAIT");
}

void EDITCONST(VxState& S) {
  const FormFiles forms = designerForms();
  S.MODCODE = forms.module;
  S.PROGID = forms.program;
  S.HELPLINE = cp437("Enter = Edit data element parameters │ Ins = Paste │ Del = Delete (Cancel)");
  S.COMPDIR = COMPANY();
  const std::string station = STATION(), drive = MODDRIVE("AR"), root = SYSROOT();
  S.CONFIGFILE = root + "\\" + station.substr(0, station.find('.')) + "\\VXCONFIG";
  S.STYLEDIR = drive + root.substr(std::min<size_t>(2, root.size())) + "\\" + S.COMPDIR + "\\";
  S.TITLFILE = forms.titles;
  S.DEFNFILE = forms.definitions;
}

void FIRSTSTART(VxState& S) {
  EDITCONST(S);
  const std::string root = SYSROOT();
  HELPINIT(1, xkey(scan::F1), root + "\\HELP\\VXHELP");
  RTOPTION(1);
  S.INSMODE = -1, S.ANCHOR = -1, S.HIDEDATA = 0;
  CLRMONO();
  OPTLOAD(S);
  S.FORMID = 0, S.FORMNAME = "Untitled", S.PAGE = 1;
  S.PICKLIST.fill({});
  DEFGEOM(S);
  CLEARFORM(S);
  MENUBAR(kMenuRight);
  DRAWRULER(S);
  S.CURWIN = 1, S.CURGRP = 1;
  DRAWRES(S);
  SETCLR(clr::Shade);
  for (int r = 4; r <= 24; ++r) PRINTAT(r, S.LEFTCOL, std::string(S.VIEWW, static_cast<char>(177)));
  // A file that cannot be loaded has been reported; the editor starts with fewer fields.
  WAITMSG("Loading Default Fields");
  DDFLOAD(S, defaultFile(1), 1);
  DDFLOAD(S, defaultFile(2), 2);
  S.DIRTY = 0, S.CURWIN = 0;
  HISTRESET(S);
}

void WINLOOP(VxState& S) {
  for (;;) {
    // A first start and a restart at the header window come in with CURWIN 0; a return from an
    // overlay, an undo or a redo checks its own window first.
    if (S.CURWIN < 1 || S.CURWIN > kWindows || S.WINVIS[S.CURWIN] == 0) S.CURWIN = nextWindow(S);
    if (S.CURWIN == 0) {
      // A page stored with no lines at all: edit a one-line header rather than spin.
      S.HDRLINES = 1;
      WINTITLES(S);
      WINLAYOUT(S);
      HISTRESET(S);
      S.CURWIN = 1;
    }
    const LoopCode code = EDITWIN(S);
    if (code == LoopCode::Quit) return;
    if (code == LoopCode::EditCurrent) continue;
    if (const OverlayFunc func = code.overlay(); func != OverlayFunc::None) {
      S.FUNC = funcValue(func);
      WAITMSG("Loading program");
      const std::string program(programName(programOf(func)));
      std::string why = STARTPROG(program, saveState(S));
      S.UNDO.pendingName.clear();
      ERRMSG("Unable to start " + program + ".~~" + why.substr(0, 70) + "~");
      continue;  // the same window, redrawn
    }
    if (code == LoopCode::Restart) S.CURWIN = 0;
    S.CURWIN = nextWindow(S);
  }
}

int VXEDIT() {
  RTINIT();
  MENUINIT();
  VxState S = inheritedState();
  if (S.CURWIN <= 0) {
    FIRSTSTART(S);
  } else {
    HISTRETURN(S);
  }
  // Leaving the notice of a too small terminal is Form / Quit: unsaved changes are asked about
  // once the terminal is large enough again.
  for (;;) {
    try {
      WINLOOP(S);
      break;
    } catch (const LeaveRequested&) {
      if (!ASKSAVE(S)) break;
    }
  }
  RTDONE();
  return 0;
}

}  // namespace orv
