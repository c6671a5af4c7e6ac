// Undo and redo of the page: its form members (text, tab stops, elements and the element the
// cursor carries, line counts, files and fields of both groups, combined fields, formulas,
// print defaults, tags, style sheet) seen as numbered slots, the recording of a change as one
// step that keeps only the slots it changed, and the steps undone and redone.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor-shared/state_block.h"

namespace orv {

// Steps kept for undo; older ones are forgotten.
constexpr size_t kUndoSteps = 100;

// The form members, one value per slot (integers as 2-byte images; the carried element
// without its position, which follows the cursor).
std::vector<std::string> FORMSLOTS(const VxState& S);

// Empties the history: the page as it is now is where it starts, and it is the page on file
// when DIRTY is 0.
void HISTRESET(VxState& S);
// Records the changes since the last step as one step; false when nothing changed. A new step
// sets DIRTY and forgets the steps that were undone.
bool HISTCOMMIT(VxState& S, std::string_view name, VxSpot before, VxSpot after);
// The page on file is the page as it is now (after a save).
void HISTSAVED(VxState& S);
// Records the changes an overlay program made as the step of the function that started it.
void HISTRETURN(VxState& S);

struct HistMove {
  std::string name;  // of the step undone or redone
  VxSpot at;         // where the cursor goes
};
// Undoes or redoes one step: the slots it changed get their values back, the window titles
// and layout follow the line counts, DIRTY is 0 exactly when the page is back at the page on
// file. nullopt when there is nothing to undo or redo.
std::optional<HistMove> HISTUNDO(VxState& S);
std::optional<HistMove> HISTREDO(VxState& S);

}  // namespace orv
