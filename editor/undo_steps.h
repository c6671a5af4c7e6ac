// The canvas's changes grouped into the steps of the page's history: a run of typing or of
// deleting on one line is one step, and so is what happens to a data element between its
// pick-up (or creation) and its putting down or dropping, unless a step of another kind comes
// between them.
#pragma once
#include <string>
#include <string_view>

#include "editor-shared/state_block.h"
#include "runtime/keys.h"

namespace orv {

// What changed since the last step and is not recorded yet: a run of typing or of deleting on
// one line, or what happened to the data element the cursor carries.
enum class Pending { None, Typing, Deleting, Element };

struct CanvasSteps {
  Pending open = Pending::None;
  int line = 0;  // of a typing run
  VxSpot before;
  // The carried element: the function that created it ("" for a pick-up), whether a step was
  // recorded while it was carried, whether its parameters changed.
  std::string from;
  bool split = false, params = false;
};

enum class ElemEnd { Split, Put, Drop };

// The name of the carried element's step as it ends.
std::string elementStep(const CanvasSteps& st, ElemEnd end);
// The cursor of window w.
VxSpot spotOf(const VxState& S, int w);
// Records what is open as a step; a carried element goes on being carried.
void settle(VxState& S, CanvasSteps& st, VxSpot now);
// Records an open run of typing or deleting as a step; an element step stays open. Called
// before the carried element is put down or dropped, so that the run is undone apart from it.
void endRun(VxState& S, CanvasSteps& st, VxSpot now);
// The carried element was put down or dropped: what happened to it since the last step
// (after endRun) is one step. A created element's step is where it was put.
void endElement(VxState& S, CanvasSteps& st, ElemEnd end, VxSpot now);
// The run a canvas key belongs to: typing (characters, F3), deleting (Del, Backspace) or none.
Pending runOf(const Key& key);

}  // namespace orv
