// Rounding as the screen geometry is computed: to the nearest integer, halves to the even one.
#pragma once
#include <cmath>

namespace orv {

inline int roundEven(double x) {
  return static_cast<int>(std::nearbyint(x));
}
// The next lower integer of a / b.
inline int floorDiv(int a, int b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

}  // namespace orv
