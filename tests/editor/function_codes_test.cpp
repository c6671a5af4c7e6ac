#include "editor-shared/function_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace orv {
namespace {

// The numbers the menu's items and the block's FUNC have always carried (a state block handed
// to an overlay holds them): each item's menu code and overlay function.
TEST(FunctionCodes, EveryItemKeepsItsNumbers) {
  struct Case {
    const char* item;
    int code, func;
  } cases[] = {
      {"Load ...", 12, 0},
      {"Save", 14, 0},
      {"New", 16, 0},
      {"Delete ...", 15, 0},
      {"Copy ...", 25, 0},
      {"Preview ...", 26, 0},
      {"Quit", 1, 0},
      {"Data Field ...", 2, 0},
      {"Combine Fields ...", 8, 4},
      {"Join File ...", 9, 5},
      {"Formula ...", 10, 7},
      {"Totals ...", 11, 0},
      {"Colors ...", 4, 0},
      {"Printer Codes ...", 22, 9},
      {"DP Style Sheets ...", 20, 0},
      {"Resource Window", 5, 0},
      {"Field Name Overhang", 19, 0},
      {"Text/Data Anchor", 23, 0},
      {"Hide Data", 24, 0},
      {"Save Options", 18, 0},
      {"Lines ...", 6, 6},
      {"Print Attributes ...", 21, 8},
      {"Tabs", 7, 0},
      {"Erase Tabs", 17, 0},
      {"Edit Colors", 0, 3},
  };
  ASSERT_EQ(std::size(kFunctionTable), std::size(cases)) << "every item's numbers are pinned";
  for (const Case& c : cases) {
    const FunctionRow* row = std::find_if(std::begin(kFunctionTable), std::end(kFunctionTable),
                                          [&](const FunctionRow& r) { return r.item == c.item; });
    ASSERT_NE(row, std::end(kFunctionTable)) << c.item;
    EXPECT_EQ(static_cast<int>(row->code), c.code) << c.item;
    EXPECT_EQ(funcValue(row->func), c.func) << c.item;
    if (row->code != MenuCode::None) {
      EXPECT_EQ(functionRow(row->code), row) << c.item;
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
