#include "screen/color_schemes.h"

#include <cstdlib>
#include <utility>

#include "runtime/screen.h"
#include "runtime/settings.h"

namespace orv {
namespace {

constexpr int kSchemeBase = 203, kSchemes = 20;

}  // namespace

ColorPair GETCLR(int n) {
  const int m = std::abs(n);
  if (m > kSchemes) return {7, 0};
  const int b = SYSGET(kSchemeBase + m);
  ColorPair p{b & 15, (b & 240) / 16};
  if (n < 0) std::swap(p.fg, p.bg);
  return p;
}

void SETCLR(int n) {
  const ColorPair p = GETCLR(n);
  COLORS(p.fg, p.bg);
}

void PUTCLR(int n, int fg, int bg) {
  if (n < 1 || n > kSchemes) return;
  SYSPUT(kSchemeBase + n, ((bg * 16) & 255) | (fg & 15));
}

}  // namespace orv
