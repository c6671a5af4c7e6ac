// The editor's colour schemes 1-13 and the two built-in presets that fill them.
#pragma once

namespace orv {

// What each scheme colours.
namespace clr {
constexpr int ActiveTitle = 1, ActiveText = 2, InactiveTitle = 3, InactiveText = 4, Resource = 5,
              Menu = 6, Ruler = 7, RulerCursor = 8, ErrorWin = 9, ActiveData = 10, ActiveName = 11,
              InactiveData = 12, InactiveName = 13;
// The shade fill below the windows uses the active text scheme.
constexpr int Shade = ActiveText;
}  // namespace clr
// Schemes 1 to kSchemes are the editor's.
constexpr int kSchemes = clr::InactiveName;

// "Color (Standard)".
void CLRSTD();
// "Monochrome (Orvane)": the two colours of settings entries 13 and 14.
void CLRMONO();

}  // namespace orv
