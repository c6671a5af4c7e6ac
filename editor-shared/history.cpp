/*
 * Turns the undo history into a flat byte string and back. Strings and lists are written as a
 * 32-bit count followed by their content, cursor spots as three 16-bit values, and loadHistory
 * must read the parts in the order saveHistory writes them. Reader keeps one error flag, so a load
 * runs through and decides once at the end.
 */
#include "editor-shared/history.h"

#include "base/bytes.h"

namespace orv {
namespace {

void put32(std::string& out, int32_t v) {
  out += mki(0) + mki(0);
  putI32(out, out.size() - 4, v);
}
void putStr(std::string& out, std::string_view s) {
  put32(out, static_cast<int32_t>(s.size()));
  out += s;
}
void putSpot(std::string& out, const VxSpot& p) {
  out += mki(p.w) + mki(p.line) + mki(p.col);
}
void putSteps(std::string& out, const std::deque<VxStep>& steps) {
  put32(out, static_cast<int32_t>(steps.size()));
  for (const VxStep& s : steps) {
    putStr(out, s.name);
    putSpot(out, s.before);
    putSpot(out, s.after);
    put32(out, static_cast<int32_t>(s.changes.size()));
    for (const auto& [slot, value] : s.changes) {
      out += mki(slot);
      putStr(out, value);
    }
  }
}

// Every read is checked against the end; a count or length that cannot fit ends the read.
struct Reader {
  std::string_view b;
  size_t pos = 0;
  bool ok = true;
  bool need(size_t n) {
    // pos never passes the end, so the subtraction cannot wrap; once ok is false, later reads
    // yield zero or an empty value.
    if (ok && b.size() - pos >= n) return true;
    ok = false;
    return false;
  }
  int16_t i16() {
    if (!need(2)) return 0;
    pos += 2;
    return getI16(b, pos - 2);
  }
  int32_t i32() {
    if (!need(4)) return 0;
    pos += 4;
    return getI32(b, pos - 4);
  }
  // A count of items that each take at least min bytes.
  size_t count(size_t min) {
    int32_t n = i32();
    // Dividing the bytes left avoids an overflow of n times min: with 100 bytes left and a minimum
    // of 20, a count of 6 is refused.
    if (n < 0 || static_cast<size_t>(n) > (b.size() - pos) / min) ok = false;
    return ok ? static_cast<size_t>(n) : 0;
  }
  std::string str() {
    size_t n = count(1);
    if (!need(n)) return {};
    pos += n;
    return std::string(b.substr(pos - n, n));
  }
  VxSpot spot() {
    VxSpot p;
    p.w = i16(), p.line = i16(), p.col = i16();
    return p;
  }
  void steps(std::deque<VxStep>& out) {
    // The smallest step takes 20 bytes: 4 for the length of an empty name, 6 for each spot and 4
    // for the number of changes.
    for (size_t n = count(20); ok && n > 0; --n) {
      VxStep s;
      s.name = str();
      s.before = spot(), s.after = spot();
      for (size_t k = count(6); ok && k > 0; --k) {
        // The slot is read in its own statement because the order in which a call's arguments are
        // evaluated is not fixed.
        uint16_t slot = static_cast<uint16_t>(i16());
        s.changes.emplace_back(slot, str());
      }
      out.push_back(std::move(s));
    }
  }
};

}  // namespace

std::string saveHistory(const VxHistory& h) {
  std::string out;
  put32(out, static_cast<int32_t>(h.base.size()));
  for (const std::string& v : h.base) putStr(out, v);
  putSteps(out, h.undo);
  putSteps(out, h.redo);
  put32(out, h.pos);
  put32(out, h.saved);
  putStr(out, h.pendingName);
  putSpot(out, h.pendingAt);
  return out;
}

std::optional<VxHistory> loadHistory(std::string_view bytes) {
  Reader r{bytes};
  VxHistory h;
  for (size_t n = r.count(4); r.ok && n > 0; --n) h.base.push_back(r.str());
  r.steps(h.undo);
  r.steps(h.redo);
  h.pos = r.i32();
  h.saved = r.i32();
  h.pendingName = r.str();
  h.pendingAt = r.spot();
  // Bytes left over are refused just like a short read.
  if (!r.ok || r.pos != bytes.size()) return std::nullopt;
  return h;
}

}  // namespace orv
