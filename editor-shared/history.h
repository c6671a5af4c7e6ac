// The undo history of the page being edited, as data: the page's form members as they stood
// after the last recorded step (one value per member slot), the steps that can be undone and
// redone, and which of them the page on file matches. It travels with the shared state block
// across the overlay programs, which carry it unchanged; what the slots mean is the editor's.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

// A cursor position on the canvas: window, window line and canvas column.
struct VxSpot {
  int w = 0, line = 0, col = 0;
  bool operator==(const VxSpot&) const = default;
};

// One step. changes hold, for each slot the step changed, the value on the other side of the
// step: the value before it while the step can be undone, after it once it was undone.
struct VxStep {
  std::string name;      // what the status line says: "typing", "Lines" ...
  VxSpot before, after;  // the cursor before and after the step
  std::vector<std::pair<uint16_t, std::string>> changes;  // by ascending slot
  bool operator==(const VxStep&) const = default;
};

struct VxHistory {
  std::vector<std::string> base;  // the slots at the last step boundary; empty: not started
  std::deque<VxStep> undo, redo;  // most recent last
  int32_t pos = 0;                // steps applied since the history was started
  int32_t saved = 0;              // the pos the page on file matches; kNotSaved: none
  std::string pendingName;        // the function whose changes the next start records
  VxSpot pendingAt;               // where the cursor was when it began
  bool operator==(const VxHistory&) const = default;
};

constexpr int32_t kNotSaved = INT32_MIN;

// The history's part of the state image, and back; nullopt for bytes that do not frame.
std::string saveHistory(const VxHistory& h);
std::optional<VxHistory> loadHistory(std::string_view bytes);

}  // namespace orv
