#include "editor/undo.h"

#include <algorithm>
#include <utility>

#include "base/bytes.h"
#include "editor-shared/canvas_windows.h"

namespace orv {
namespace {

// The form members in slot order. Options, the window geometry and the form's name and
// number are not among them: an undo never renames the form nor changes how it is shown.
// A visitor that is done early ends the walk between the groups of members.
template <class Io>
void walkForm(Io& io, auto& S) {
  for (int j = 1; j <= kMaxLines + 1; ++j)
    for (int w = 1; w <= kWindows; ++w) io.str(S.TEXT(w, j));
  io.str(S.RULER[1]);
  if (io.done()) return;
  for (int n = 1; n <= kMaxElem; ++n)
    for (int w = 1; w <= kWindows; ++w) io.str(S.ELEM(w, n));
  for (int w = 1; w <= kWindows; ++w) io.i16(S.ELEMCNT[w]);
  io.i16(S.ACTIVE);
  io.held(S.CURELEM);
  for (auto* v : {&S.HDRLINES, &S.FTRLINES, &S.PAGELINES, &S.ITEMLINES}) io.i16(*v);
  if (io.done()) return;
  for (int n = 1; n <= kMaxCombined; ++n)
    for (int r = 1; r <= 4; ++r) io.str(S.CF(r, n)), io.str(S.FORMULA(r, n));
  for (int g = 1; g <= kGroups; ++g) {
    if (io.done()) return;
    io.i16(S.CFCOUNT[g]), io.i16(S.FORMCNT[g]), io.i16(S.WGNFLD[g]), io.i16(S.WGNFILE[g]);
    for (int n = 1; n <= kMaxFields; ++n) io.str(S.WGFLD(g, n)), io.str(S.WGDESC(g, n));
    for (int f = 1; f <= kMaxFiles; ++f) io.str(S.WGFILE(g, f)), io.str(S.WGMARK(g, f));
  }
  if (io.done()) return;
  for (int w = 1; w <= kWindows; ++w) io.i16(S.WPRINT[w]), io.str(S.WTAG[w]);
  io.str(S.PRTOPT);
  io.str(S.STYLE);
  io.i16(S.CANTOTAL);
  for (int t = 1; t <= kMaxTags; ++t) io.str(S.TAGLIST[t]);
}

// Visitors that see every slot.
struct AllSlots {
  static bool done() { return false; }
};

// The carried element's record without its position.
std::string unplaced(std::string rec) {
  if (rec.size() >= 4) std::fill_n(rec.begin(), 4, '\0');
  return rec;
}

struct Capture : AllSlots {
  std::vector<std::string> slots;
  void str(const std::string& v) { slots.push_back(v); }
  void i16(const int& v) { slots.push_back(mki(v)); }
  void held(const std::string& v) { slots.push_back(unplaced(v)); }
};

struct Counter : AllSlots {
  size_t n = 0;
  void str(const std::string&) { ++n; }
  void i16(const int&) { ++n; }
  void held(const std::string&) { ++n; }
};

size_t slotCount() {
  static const size_t n = [] {
    Counter c;
    const VxState empty;
    walkForm(c, empty);
    return c.n;
  }();
  return n;
}

// The slots that differ from the base: their base values go into the step, the base takes
// the page's values.
struct Diff : AllSlots {
  std::vector<std::string>& base;
  VxStep& step;
  size_t i = 0;
  void take(std::string now) {
    if (base[i] != now) {
      step.changes.emplace_back(static_cast<uint16_t>(i), std::move(base[i]));
      base[i] = std::move(now);
    }
    ++i;
  }
  void str(const std::string& v) {
    if (base[i] != v) return take(v);
    ++i;
  }
  void i16(const int& v) { take(mki(v)); }
  void held(const std::string& v) { take(unplaced(v)); }
};

// Exchanges the step's values with the page's, so that the step then holds what undoes the
// exchange; the base follows the page.
struct Swap {
  std::vector<std::string>& base;
  VxStep& step;
  size_t i = 0, next = 0;
  bool done() const { return next == step.changes.size(); }
  std::string* due() {
    std::string* v = next < step.changes.size() && step.changes[next].first == i
                         ? &step.changes[next++].second
                         : nullptr;
    ++i;
    return v;
  }
  void str(std::string& v) {
    if (std::string* s = due()) std::swap(v, *s), base[i - 1] = v;
  }
  void i16(int& v) {
    if (std::string* s = due()) {
      std::string old = mki(v);
      v = cvi(*s);
      *s = std::move(old);
      base[i - 1] = mki(v);
    }
  }
  void held(std::string& v) {
    if (std::string* s = due()) {
      std::string old = unplaced(v);
      v = *s;
      *s = std::move(old);
      base[i - 1] = v;
    }
  }
};

// A history this build cannot have written (another slot layout) starts afresh.
bool fits(const VxHistory& h) {
  return h.base.size() == slotCount();
}

// The changes of a step read from an image name slots in ascending order, inside the layout.
bool sound(const VxStep& s, size_t slots) {
  for (size_t k = 0; k < s.changes.size(); ++k)
    if (s.changes[k].first >= slots || (k > 0 && s.changes[k].first <= s.changes[k - 1].first))
      return false;
  return true;
}

std::optional<HistMove> move(VxState& S, std::deque<VxStep>& from, std::deque<VxStep>& to,
                             int dir) {
  VxHistory& h = S.UNDO;
  if (!fits(h)) HISTRESET(S);
  if (from.empty()) return std::nullopt;
  VxStep step = std::move(from.back());
  from.pop_back();
  if (!sound(step, h.base.size())) {
    HISTRESET(S);
    return std::nullopt;
  }
  const int counts[] = {S.HDRLINES, S.FTRLINES, S.ITEMLINES, S.PAGELINES};
  Swap sw{h.base, step};
  walkForm(sw, S);
  if (S.ACTIVE != 0) {
    S.ELEMHELP = S.HELPLINE;
    S.SCRBUF = std::string(4000, ' ');
  } else {
    S.ELEMHELP.clear(), S.SCRBUF.clear();
  }
  const int now[] = {S.HDRLINES, S.FTRLINES, S.ITEMLINES, S.PAGELINES};
  if (!std::equal(std::begin(counts), std::end(counts), std::begin(now))) {
    WINTITLES(S);
    WINLAYOUT(S);
  }
  h.pos += dir;
  S.DIRTY = h.pos == h.saved ? 0 : -1;
  HistMove m{step.name, dir < 0 ? step.before : step.after};
  to.push_back(std::move(step));
  return m;
}

}  // namespace

std::vector<std::string> FORMSLOTS(const VxState& S) {
  Capture c;
  walkForm(c, S);
  return std::move(c.slots);
}

void HISTRESET(VxState& S) {
  VxHistory& h = S.UNDO;
  h = VxHistory{};
  h.base = FORMSLOTS(S);
  h.saved = S.DIRTY == 0 ? 0 : kNotSaved;
}

bool HISTCOMMIT(VxState& S, std::string_view name, VxSpot before, VxSpot after) {
  VxHistory& h = S.UNDO;
  if (!fits(h)) {
    HISTRESET(S);
    return false;
  }
  VxStep step{std::string(name), before, after, {}};
  Diff d{{}, h.base, step};
  walkForm(d, S);
  if (step.changes.empty()) return false;
  h.undo.push_back(std::move(step));
  if (h.undo.size() > kUndoSteps) h.undo.pop_front();
  h.redo.clear();
  if (h.saved > h.pos) h.saved = kNotSaved;  // that page lay among the steps just forgotten
  ++h.pos;
  S.DIRTY = -1;
  return true;
}

void HISTSAVED(VxState& S) {
  S.UNDO.saved = S.UNDO.pos;
}

void HISTRETURN(VxState& S) {
  VxHistory& h = S.UNDO;
  if (h.pendingName.empty()) return;
  const std::string name = std::exchange(h.pendingName, {});
  HISTCOMMIT(S, name, h.pendingAt, h.pendingAt);
}

std::optional<HistMove> HISTUNDO(VxState& S) {
  return move(S, S.UNDO.undo, S.UNDO.redo, -1);
}

std::optional<HistMove> HISTREDO(VxState& S) {
  return move(S, S.UNDO.redo, S.UNDO.undo, +1);
}

}  // namespace orv
