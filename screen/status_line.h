// The shaded status line, a program's main screen, and small helpers for integers and array
// columns.
#pragma once
#include <string>
#include <string_view>

#include "screen/itemcol.h"

namespace orv {

// Row 25 filled with "▒" in scheme 2.
void STATLINE();
// A program's main screen: title centred on row 1 in 1 on 7, rows 2-24 blank in 7 on 1, and
// the status line.
void paintMainScreen(std::string_view title);
// a = b when a < b.
void MAXOF(int& a, int b);
// a = b when b < a.
void MINOF(int& a, int b);
// Inserts value at row: the rows below move down, the last one is lost.
void ARRINS(ItemCol column, int row, const std::string& value);
// Deletes row: the rows below move up, and the last row becomes value.
void ARRDEL(ItemCol column, int row, const std::string& value);

}  // namespace orv
