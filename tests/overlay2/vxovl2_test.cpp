// The overlay in the real chain: the editor starts it with the block, it runs its function
// and starts the editor again, which carries on with the changed form.
#include <gtest/gtest.h>

#include "tests/editor/vxrun.h"

namespace orv {
namespace {

TEST(Vxovl2, SavedLinesComeBackToTheEditor) {
  VxRunner vx;
  // Layout / Lines, header 2, footer 0, save; then Form / Quit.
  VxResult r = vx.run("{A-l}{Enter}{Enter}2{Enter}0{Esc}{Enter}{dump}{A-f}{Up}{Enter}{dump}");
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_GE(r.dumps.size(), 2u) << r.err;
  const Dump& back = r.dumps[0];
  EXPECT_NE(back.row(4).find("Header = 2 lines"), std::string::npos) << back.row(4);
  EXPECT_NE(back.row(7).find("Items = 1 line/record"), std::string::npos) << back.row(7);
  EXPECT_NE(back.row(9).find("Footer = 0 lines"), std::string::npos) << back.row(9);
  EXPECT_FALSE(shows(back, "Report Layout: Lines"));
  EXPECT_TRUE(shows(r.dumps[1], "The current page is not saved"));
}

TEST(Vxovl2, CancelledLinesLeaveTheFormAlone) {
  VxRunner vx;
  VxResult r = vx.run("{A-l}{Enter}{Enter}2{Esc}{Down}{Enter}{dump}{A-f}{Up}{Enter}");
  EXPECT_EQ(r.status, 0) << r.err;  // quit without the page-not-saved question
  ASSERT_GE(r.dumps.size(), 1u) << r.err;
  EXPECT_NE(r.dumps[0].row(4).find("Header = 6 lines"), std::string::npos) << r.dumps[0].row(4);
}

TEST(Vxovl2, FormulaIsKeptAcrossTheChain) {
  VxRunner vx;
  // Data / Formula in the header window: a new formula, saved; Esc at the choice that follows.
  // Then Data / Formula again, which now offers the old formula.
  VxResult r = vx.run(
      "{A-d}{Down}{Down}{Down}{Enter}TOTAL2{Enter}{Enter}[SUBTOTAL]+[SALES TAX]{Enter}{Enter}{Esc}"
      "{dump}{A-d}{Down}{Down}{Down}{Enter}{Enter}{dump}");
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_GE(r.dumps.size(), 2u) << r.err;
  EXPECT_FALSE(shows(r.dumps[0], "Enter Formula"));
  EXPECT_NE(r.dumps[0].row(16).find("FORMULAS"), std::string::npos) << r.dumps[0].row(16);
  EXPECT_TRUE(shows(r.dumps[1], "Formulas"));
  EXPECT_TRUE(shows(r.dumps[1], "TOTAL2"));
}

TEST(Vxovl2, JoinedFileComesBackToTheEditor) {
  VxRunner vx;
  // In the line-item window: Data / Join File, IVITEM by the line's ITEM NUMBER, first index.
  VxResult r = vx.run("{Esc}{A-d}{Down}{Down}{Enter}I{Enter}II{Enter}{Enter}{Enter}{dump}{A-f}{Up}{Enter}{dump}");
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_GE(r.dumps.size(), 2u) << r.err;
  const Dump& back = r.dumps[0];
  EXPECT_TRUE(back.row(3).starts_with("│ Line-item Files  │")) << back.row(3);
  EXPECT_TRUE(back.row(5).starts_with("│ ARJCLIN          │")) << back.row(5);
  EXPECT_TRUE(back.row(6).starts_with("│  IVITEM          │")) << back.row(6);
  EXPECT_TRUE(shows(r.dumps[1], "The current page is not saved"));
}

TEST(Vxovl2, StartedOnItsOwnItHandsOverToAFreshEditor) {
  VxRunner vx;
  VxResult r = vx.run("{dump}", std::getenv("ORV_BIN"), "vxovl2");
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_GE(r.dumps.size(), 1u) << r.err;
  EXPECT_EQ(r.dumps[0].row(25).substr(0, 17), " Untitled, page 1");
  EXPECT_NE(r.dumps[0].row(4).find("Header = 6 lines"), std::string::npos);
}

}  // namespace
}  // namespace orv
