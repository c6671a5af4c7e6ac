// The pop-up list with a moving highlight bar: the user picks one item of a column of a string
// array with the arrow keys, first letters or Alt type-ahead. What has to survive between calls
// travels in the caller's state string.
#pragma once
#include <string>
#include <string_view>

#include "runtime/help.h"
#include "screen/itemcol.h"

namespace orv {

// How a list looks, and whether the screen under it comes back when it closes. Kept as the
// style numbers lists have always had: 98 the message colours, any other the menu colours; a
// negative style leaves the screen as the list made it, so the list stays visible.
class ListStyle {
 public:
  constexpr explicit ListStyle(int style) : style_(style) {}
  constexpr bool messageColours() const { return style_ == 98 || style_ == -98; }
  constexpr bool restoresScreen() const { return style_ >= 0; }
  // The same colours, the list left showing when it closes.
  constexpr ListStyle leftOnScreen() const { return ListStyle(style_ > 0 ? -style_ : style_); }

 private:
  int style_;
};
constexpr ListStyle kMessageStyle{98}, kMenuStyle{99};

// Shows items in a box at (row, col) (0 = centred), at most lineLimit lines at once, and
// returns the chosen item number, 0 for Esc. A 12-character state restarts where the last
// Enter left the list, and Enter stores that state unless state is "!". A current value preselects
// the first item equal to it. The help topic is current during the call.
int BOUNCE(int row, int col, int lineLimit, ListStyle style, std::string_view title, Items items,
           Topic helpTopic, std::string& state, std::string_view current);

// Draws the list again as BOUNCE left it, from its state (in menu colours, no key read).
// Does nothing for a state shorter than 12 characters.
void BOUNCEDR(int row, int col, std::string_view title, Items items, std::string_view state);

}  // namespace orv
