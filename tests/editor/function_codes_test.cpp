#include "editor-shared/function_codes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace orv {
namespace {

// The numbers the menu table and the block's FUNC have always carried, item by item in the
// order of the bar, and the program each function runs in.
TEST(FunctionCodes, EveryItemKeepsItsNumberAndProgram) {
  struct Case {
    const char* menu;
    const char* item;
    int code;
    const char* program;
    int func;
  } cases[] = {
      {"Form", "Load ...", 12, "VXEDIT.EXE", 0},
      {"Form", "Save", 14, "VXEDIT.EXE", 0},
      {"Form", "New", 16, "VXEDIT.EXE", 0},
      {"Form", "Delete ...", 15, "VXEDIT.EXE", 0},
      {"Form", "Copy ...", 25, "VXEDIT.EXE", 0},
      {"Form", "Quit", 1, "VXEDIT.EXE", 0},
      {"Data", "Data Field ...", 2, "VXEDIT.EXE", 0},
      {"Data", "Combine Fields ...", 8, "VXOVL1.EXE", 4},
      {"Data", "Join File ...", 9, "VXOVL2.EXE", 5},
      {"Data", "Formula ...", 10, "VXOVL2.EXE", 7},
      {"Data", "Totals ...", 11, "VXEDIT.EXE", 0},
      {"Options", "Colors ...", 4, "VXEDIT.EXE", 0},
      {"Options", "Printer Codes ...", 22, "VXOVL3.EXE", 9},
      {"Options", "DP Style Sheets ...", 20, "VXEDIT.EXE", 0},
      {"Options", "Resource Window", 5, "VXEDIT.EXE", 0},
      {"Options", "Field Name Overhang", 19, "VXEDIT.EXE", 0},
      {"Options", "Text/Data Anchor", 23, "VXEDIT.EXE", 0},
      {"Options", "Hide Data", 24, "VXEDIT.EXE", 0},
      {"Options", "Save Options", 18, "VXEDIT.EXE", 0},
      {"Layout", "Lines ...", 6, "VXOVL2.EXE", 6},
      {"Layout", "Print Attributes ...", 21, "VXOVL3.EXE", 8},
      {"Layout", "Tabs", 7, "VXEDIT.EXE", 0},
      {"Layout", "Erase Tabs", 17, "VXEDIT.EXE", 0},
      {"Options", "Edit Colors", 0, "VXOVL1.EXE", 3},
  };
  ASSERT_EQ(std::size(kFunctionTable), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const FunctionRow& row = kFunctionTable[i];
    const Case& c = cases[i];
    EXPECT_EQ(row.menu, c.menu) << c.item;
    EXPECT_EQ(row.item, c.item);
    EXPECT_EQ(static_cast<int>(row.code), c.code) << c.item;
    EXPECT_EQ(programName(row.program), c.program) << c.item;
    EXPECT_EQ(funcValue(row.func), c.func) << c.item;
    if (row.code != MenuCode::None) {
      EXPECT_EQ(functionRow(row.code), &row) << c.item;
    }
  }
}

// FUNC chooses the program by its range, below 5 the first, below 8 the second; a value that
// names no function reads as none and runs in no overlay.
TEST(FunctionCodes, OverlayByFunctionCode) {
  const char* want[] = {"VXOVL1.EXE", "VXOVL1.EXE", "VXOVL2.EXE", "VXOVL2.EXE",
                        "VXOVL2.EXE", "VXOVL3.EXE", "VXOVL3.EXE"};
  for (int code = 3; code <= 9; ++code) {
    EXPECT_EQ(funcValue(overlayFunc(code)), code);
    EXPECT_EQ(programName(programOf(overlayFunc(code))), want[code - 3]) << code;
    EXPECT_EQ(LoopCode::run(overlayFunc(code)).value(), code);
    EXPECT_EQ(LoopCode::run(overlayFunc(code)).overlay(), overlayFunc(code));
  }
  for (int other : {-1, 0, 1, 2, 10, 101})
    EXPECT_EQ(overlayFunc(other), OverlayFunc::None) << other;
  EXPECT_EQ(functionRow(MenuCode::None), nullptr);
  EXPECT_EQ(functionRow(MenuCode::ElementParams), nullptr);
  // The window-loop codes that run no overlay.
  const LoopCode plain[] = {LoopCode::Next, LoopCode::Quit, LoopCode::Restart,
                            LoopCode::EditCurrent};
  const int values[] = {0, 1, 2, 10};
  for (size_t i = 0; i < std::size(plain); ++i) {
    EXPECT_EQ(plain[i].value(), values[i]);
    EXPECT_EQ(plain[i].overlay(), OverlayFunc::None);
  }
}

}  // namespace
}  // namespace orv
