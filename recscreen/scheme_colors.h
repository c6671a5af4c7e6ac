// The record screens in the installation's colour schemes, as the designer and its overlays use
// them: the title box in the active title's colours, the screen and its window in the active
// text's, the values in the active data's, the key line in the menu's.
#pragma once
#include <string_view>

#include "screen/cell_colors.h"

namespace orv {

// The pair of scheme n; a scheme left unset (both colours the same, black on black) gives the
// classic pair the run-time starts with instead.
ColorPair schemePair(int n);
// Makes schemePair(n) the current pair.
void useScheme(int n);
// The standard screen titled title, cleared in the scheme's colours.
void schemeTitleScreen(std::string_view title);
// The key line (line 25) showing text, in the menu scheme.
void schemeKeyLine(std::string_view text);

}  // namespace orv
