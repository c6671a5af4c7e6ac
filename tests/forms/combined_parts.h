// Combined-field parts for the tests: a piece of a field, a constant text, a field's slots.
#pragma once
#include <initializer_list>
#include <string>

#include "forms/combined.h"

namespace orv {

inline CfPart field(const std::string& name, int start, int printLen, int size, int cut = kCutYes,
             const std::string& format = "") {
  return {start, printLen, size, cut, name, format};
}
inline CfPart constant(const std::string& t, int cut = kCutYes) {
  return {1,         static_cast<int>(t.size()), static_cast<int>(t.size()), cut, "'" + t + "'",
          "constant"};
}
inline CfParts partsOf(std::initializer_list<CfPart> list) {
  CfParts parts;
  int i = 1;
  for (const CfPart& p : list) parts[i++] = partRecord(p);
  return parts;
}

}  // namespace orv
