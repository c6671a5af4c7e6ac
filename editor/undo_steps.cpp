/*
 * Decides when unrecorded canvas changes become a history step and under what name. settle closes
 * whatever is open, endRun limits that to typing and deleting, and endElement records the end of a
 * carried element and clears the state. All of them record through HISTCOMMIT, which adds no step
 * when the page is unchanged.
 */
#include "editor/undo_steps.h"

#include "editor/canvas_loop.h"
#include "editor/undo.h"
#include "runtime/keys.h"

namespace orv {

std::string elementStep(const CanvasSteps& st, ElemEnd end) {
  if (end == ElemEnd::Drop) return "element dropped";
  if (st.split) return end == ElemEnd::Put ? "element placed" : "element parameters";
  if (!st.from.empty()) return st.from;
  if (end == ElemEnd::Split) return "element picked up";
  return st.params ? "element parameters" : "element moved";
}

VxSpot spotOf(const VxState& S, int w) {
  return {w, cursorLine(S, w), cursorCol(S)};
}

void settle(VxState& S, CanvasSteps& st, VxSpot now) {
  switch (st.open) {
    case Pending::None:
      return;
    case Pending::Typing:
      HISTCOMMIT(S, "typing", st.before, now);
      break;
    case Pending::Deleting:
      HISTCOMMIT(S, "deleting", st.before, now);
      break;
    case Pending::Element:
      HISTCOMMIT(S, elementStep(st, ElemEnd::Split), st.before, now);
      // The part up to here has been handed to the history, so the element's later end is named
      // apart from it.
      st.split = true, st.params = false;
      break;
  }
  st.open = Pending::None;
}

void endRun(VxState& S, CanvasSteps& st, VxSpot now) {
  if (st.open == Pending::Typing || st.open == Pending::Deleting) settle(S, st, now);
}

void endElement(VxState& S, CanvasSteps& st, ElemEnd end, VxSpot now) {
  // An unrecorded pick-up takes the spot saved in st.before as its undo position; a created or
  // split element uses now for both ends.
  const bool picked = st.open == Pending::Element && st.from.empty() && !st.split;
  HISTCOMMIT(S, elementStep(st, end), picked ? st.before : now, now);
  st = CanvasSteps{};
}

Pending runOf(const Key& key) {
  if (key.isExtended()) {
    const int sc = key.scan();
    return sc == scan::F3 ? Pending::Typing : sc == scan::Del ? Pending::Deleting : Pending::None;
  }
  const char c = key.ch();
  if (!key.isCharacter() || c == kEnter || c == kTab) return Pending::None;
  return c == kBackspace ? Pending::Deleting : Pending::Typing;
}

}  // namespace orv
