/*
 * Builds, reads and checks the byte string that describes a join. parseJoin does not look at the
 * leading "J"; joinFault does.
 */
#include "forms/join.h"

#include <algorithm>

#include "base/bytes.h"

namespace orv {
namespace {

// One byte for "J" and four 16-bit numbers: 1 + 4 * 2 = 9.
constexpr size_t kJoinHead = 9;

}  // namespace

std::string JOINDEF(int keyNo, std::string_view file, std::string_view keyField,
                    std::string_view keyText) {
  // The key text is not trimmed, so its trailing blanks are stored and counted.
  const std::string f = rtrim(file), k = rtrim(keyField), t(keyText);
  return "J" + mki(keyNo) + mki(f.size()) + mki(k.size()) + mki(t.size()) + f + k + t;
}

JoinDef parseJoin(std::string_view def) {
  JoinDef j;
  j.key = getI16(def, 1);
  size_t pos = kJoinHead;
  auto take = [&](size_t lenAt) {
    const size_t n = static_cast<size_t>(std::max<int>(0, getI16(def, lenAt)));
    std::string out = pos < def.size() ? std::string(def.substr(pos, n)) : "";
    pos += out.size();
    return out;
  };
  // The order of the calls matters, because each take moves pos past its text to the start of the
  // next.
  j.file = take(3), j.field = take(5), j.index = take(7);
  return j;
}

std::string joinFault(std::string_view def) {
  if (def.size() < kJoinHead || def[0] != 'J') return "not a join definition";
  const int a = getI16(def, 3), b = getI16(def, 5), c = getI16(def, 7);
  if (a < 0 || b < 0 || c < 0 ||
      kJoinHead + static_cast<size_t>(a) + static_cast<size_t>(b) + static_cast<size_t>(c) !=
          def.size())
    return "a join definition whose lengths do not match its size";
  return "";
}

}  // namespace orv
