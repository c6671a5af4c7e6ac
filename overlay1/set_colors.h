// The colour settings of the editor: the "Options: Set Colors" screen over schemes 1-13 and the
// colour picker it opens for one scheme.
#pragma once
#include <string>
#include <string_view>

namespace orv {

// "Black" ... "White" for 0-15, "** undefined **" for any other number.
std::string CLRNAME(int number);

// The picker: a 32-column frame from column col titled title (cut to 25), framed in 0 on frameBg,
// text in textFg on textBg. Enter hands back the chosen pair in fg and bg; Esc leaves them.
// The screen is restored on return.
void CLRPICK(std::string_view title, int col, int& fg, int& bg, int frameBg, int textFg,
             int textBg);

// The colour screen: Enter on a line picks that scheme's colours; on leaving, "Save changes"
// keeps them and "Cancel changes" puts back every scheme as it was when the screen opened.
void COLOREDIT();

}  // namespace orv
