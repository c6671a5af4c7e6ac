/*
 * Both functions cut before they pad, so the result has exactly the width asked for.
 */
#include "base/pad.h"

#include <algorithm>

namespace orv {

std::string CENTER(std::string_view text, int width) {
  if (width <= 0) return {};
  if (static_cast<int>(text.size()) >= width) return std::string(text.substr(0, width));
  // An odd blank goes right: "abc" in 6 gives left = 1 and two blanks after.
  int left = (width - static_cast<int>(text.size())) / 2;
  std::string out(left, ' ');
  out += text;
  out.resize(width, ' ');
  return out;
}

std::string PADR(std::string_view text, int width) {
  if (width <= 0) return {};
  std::string out(text.substr(0, std::min<size_t>(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

}  // namespace orv
