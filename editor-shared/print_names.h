// Print-code names, pickers and the small size texts shown in dialogs and window titles.
#pragma once
#include <string>

#include "editor-shared/state_block.h"
#include "screen/field_exit.h"

namespace orv {

// "1 line", else count + " lines" ("0 lines", "66 lines").
std::string LINETEXT(int count);
// "1 record", else count + " records".
std::string RECTEXT(int count);

// str(number) right-justified in width characters; a wider text keeps its rightmost ones.
std::string RJUST(int number, int width);
// A print code is attribute x 10 + pitch; only its last two digits count, a blank tens
// position as 0. Names: "NORMAL", "BOLD", "UNDERLINE", "ITALIC" and "PICA", "ELITE",
// "COMPRESSED", "WIDE"; any other digit is "UNSUPPORTED".
std::string ATTRNAME(int code);
std::string PITCHNAME(int code);
// value with the mask "###.#" less its first position, then " inches" above 1, else " inch".
std::string INCHTEXT(double value);

// Choice fields of a dialog whose box has its corner at row 3, column 3, with the pop-up list
// at (popRow, popCol). Each returns how the user left the field and, however that was, takes
// the item shown last.
// The attribute: changes only the tens digit of code.
FieldExit PICKATTR(int row, int col, int popRow, int popCol, int& code);
// The pitch: changes only the units digit of code.
FieldExit PICKPITCH(int row, int col, int popRow, int popCol, int& code);
// The tag, over TAGLIST; with no tags loaded it returns at once with an empty tag.
FieldExit PICKTAG(const VxState& S, int row, int col, int popRow, int popCol, std::string& tag);

}  // namespace orv
