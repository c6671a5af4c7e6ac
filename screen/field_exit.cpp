#include "screen/field_exit.h"

namespace orv {

std::optional<FieldExit> navigationExit(const Key& key) {
  if (key.ch() == kEnter) return FieldExit::Accepted;
  if (key.ch() == kEsc) return FieldExit::Escaped;
  switch (key.scan()) {
    case scan::Up:
    case scan::Left:
      return FieldExit::Previous;
    case scan::Down:
    case scan::Right:
      return FieldExit::Next;
    default:
      return std::nullopt;
  }
}

}  // namespace orv
