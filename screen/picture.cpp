#include "screen/picture.h"

#include <algorithm>

#include "base/cp437.h"
#include "screen/prompt_lines.h"

namespace orv {

Picture::Picture(std::span<const std::string_view> lines) {
  for (std::string_view l : lines) lines_.push_back(cp437(l));
}

Picture& Picture::put(int line, int col, std::string_view text) {
  std::string& l = lines_.at(static_cast<size_t>(line - 1));
  const size_t at = static_cast<size_t>(std::max(col, 1) - 1);
  if (at < l.size()) l.replace(at, std::min(text.size(), l.size() - at), text.substr(0, l.size() - at));
  return *this;
}

void Picture::draw(int row, int col) const {
  for (const std::string& l : lines_) PROW(row, col, l);
}

}  // namespace orv
