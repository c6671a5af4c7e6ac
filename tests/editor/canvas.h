// A fresh form in memory with the canvas edit loop run on it from a key script, for the tests
// of the canvas and of its history.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "editor-shared/editor_colors.h"
#include "editor-shared/form.h"
#include "editor/canvas_loop.h"
#include "editor/menu_bar.h"
#include "forms/element.h"
#include "runtime/headless.h"
#include "runtime/screen.h"

namespace orv {

// A fresh form with the resource window; EDITWIN runs on window w until the keys run out.
struct Canvas {
  VxState S;
  std::optional<LoopCode> code;
  bool exhausted = false;
  Canvas() {
    MENUINIT();
    CLRSTD();
    S.RESWIN = 1, S.INSMODE = -1, S.ANCHOR = -1, S.FORMNAME = "Untitled", S.PAGE = 1;
    S.HELPLINE = "element help";
    DEFGEOM(S);
    CLEARFORM(S);
    S.CURWIN = 1;
  }
  void place(int w, int line, int col, const std::string& name, int plen = 8,
             const std::string& type = "X ") {
    Elem e;
    e.line = line, e.col = col, e.printLen = plen, e.name = name, e.type = type;
    S.ELEM(w, ++S.ELEMCNT[w]) = elemRecord(e);
  }
  int beeps() const { return headless()->beeps(); }
  Canvas& run(const std::string& keys) {
    setDisplay(HeadlessDisplay::fromScript(keys));
    try {
      code = EDITWIN(S);
    } catch (const KeysExhausted&) {
      exhausted = true;
    }
    return *this;
  }
  std::vector<int> lines(int w) const {
    std::vector<int> out;
    for (int n = 1; n <= S.ELEMCNT[w]; ++n) out.push_back(elemLine(S.ELEM(w, n)));
    return out;
  }
};

}  // namespace orv
