// The record screens in the installation's colour schemes, as the designer and its overlays use
// them: the title box in the active title's colours, the screen and its window in the active
// text's, the values in the active data's, the key line in the menu's.
#pragma once
#include <array>
#include <string_view>

#include "runtime/help.h"
#include "runtime/screen.h"
#include "screen/cell_colors.h"
#include "screen/picklist.h"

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

// The keys of a list or of a question's choices, and of a message window.
constexpr std::string_view kListKeys =
    " <\x18> <\x19>=Move,   <Enter>=Select,   <F1>=Help,   <Esc>=Back ";
constexpr std::string_view kMessageKeys = " <Esc>=Continue ";

// While it lives the key line shows the keys of a window over the screen (a message, a list, a
// question); the key line under it comes back when it ends.
class PopupKeys {
 public:
  explicit PopupKeys(std::string_view keys);
  ~PopupKeys();
  PopupKeys(const PopupKeys&) = delete;
  PopupKeys& operator=(const PopupKeys&) = delete;

 private:
  std::array<Cell, kCols> under_;
};

// ERRMSG and BOUNCEL with the key line describing the window while it is up.
void popupMessage(std::string_view message);
int popupChoice(int row, int col, ListStyle style, std::string_view title, std::string_view list,
                Topic helpTopic, std::string_view current);

}  // namespace orv
