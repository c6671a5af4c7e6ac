// The real chain on a demo installation: vxedit starts vxovl1 with FUNC, the overlay does its
// function and starts vxedit again with the block.
#include <gtest/gtest.h>

#include "tests/editor/vxrun.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

fs::path optionsFile(const VxRunner& vx) {
  return fs::path(vx.demo()) / "drives/C/ORVANE/ST1/VXCONFIG";
}

const char* const kEditColors = "{A-o}{Enter}{Enter}";
const char* const kCombine = "{A-d}{Down}{Enter}";
const char* const kSaveOptions = "{A-o}{Up}{Enter}";
const char* const kQuit = "{A-f}{Up}{Enter}";

TEST(Vxovl1, ColoursEditedInTheOverlaySurviveSaveOptionsAndAFreshStart) {
  VxRunner vx;
  // Active title: foreground one down in the picker; Save changes; back in the editor, Save
  // Options and quit.
  VxResult r = vx.run(std::string(kEditColors) +
                      "{dump}{Enter}{Down}{Enter}{dump}{Esc}{Enter}{dump}" + kSaveOptions + kQuit);
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u) << r.err;
  const std::string before = r.dumps[0].row(5).substr(0, 60),
                    after = r.dumps[1].row(5).substr(0, 60);
  EXPECT_NE(before.find("Active title:"), std::string::npos);
  EXPECT_NE(before, after);
  EXPECT_TRUE(shows(r.dumps[2], "Untitled, page 1"));  // the editor again
  EXPECT_TRUE(fs::exists(optionsFile(vx)));
  EXPECT_EQ(fs::file_size(optionsFile(vx)), 512u);

  // A fresh editor reads the options file: the colour screen shows the edited pair.
  VxResult again = vx.run(std::string(kEditColors) + "{dump}{Esc}{Enter}" + kQuit);
  EXPECT_EQ(again.status, 0) << again.err;
  ASSERT_EQ(again.dumps.size(), 1u) << again.err;
  EXPECT_EQ(again.dumps[0].row(5).substr(0, 60), after);
}

TEST(Vxovl1, CancelledColoursAreNotKept) {
  VxRunner vx;
  VxResult r = vx.run(std::string(kEditColors) + "{dump}{Enter}{Down}{Enter}{Esc}{Down}{Enter}" +
                      kEditColors + "{dump}{Esc}{Enter}" + kQuit);
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u) << r.err;
  EXPECT_EQ(r.dumps[0].row(5), r.dumps[1].row(5));
}

TEST(Vxovl1, CombinedFieldTravelsBackToTheEditorWithTheBlock) {
  VxRunner vx;
  // A horizontal field of the first header field; save it; open Combine Fields again and
  // look at the names; leave; quitting asks about the unsaved page.
  VxResult r = vx.run(
      std::string(kCombine) + "ADDR{Enter}{Enter}d{Enter}{Enter}{Enter}{Enter}{Enter}" +
      "{Esc}{Enter}{Esc}{dump}" + kCombine + "{dump}{Enter}{dump}{Esc}{Esc}" + kQuit + "{dump}");
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_GE(r.dumps.size(), 4u) << r.err;
  EXPECT_TRUE(shows(r.dumps[0], "Untitled, page 1"));
  EXPECT_TRUE(shows(r.dumps[1], "Edit old field"));
  EXPECT_TRUE(shows(r.dumps[2], "Combined Field Names"));
  EXPECT_TRUE(shows(r.dumps[2], "ADDR"));
  EXPECT_TRUE(shows(r.dumps[3], "The current page is not saved"));
}

TEST(Vxovl1, SavedCombinedFieldIsPlacedLikeAField) {
  VxRunner vx;
  // ADDR: a header field and the text "ZIP:"; then Data / Data Field ..., the last entry.
  VxResult r = vx.run(std::string(kCombine) + "ADDR{Enter}{Down}{Enter}d{Enter}{Enter}{Enter}" +
                      "{Enter}{Enter}tZIP:{Enter}{Enter}{Esc}{Enter}{Esc}" +
                      "{A-d}{Enter}{End}{End}{dump}{Enter}{Esc}{dump}");
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_GE(r.dumps.size(), 2u) << r.err;
  EXPECT_NE(r.dumps[0].row(22).find("ADDR"), std::string::npos);
  EXPECT_EQ(r.dumps[1].row(5).substr(r.dumps[1].row(5).find("│", 3) + 3, 4), "ADDR");
  EXPECT_TRUE(shows(r.dumps[1], "COMBINED FIELDS"));
}

TEST(Vxovl1, LineItemWindowWorksOnItsOwnGroup) {
  VxRunner vx;
  // In the line-item window the group holds no combined field yet: straight to the name.
  VxResult r =
      vx.run(std::string(kCombine) + "HDR{Enter}{Enter}d{Enter}{Enter}{Enter}{Enter}{Enter}" +
             "{Esc}{Enter}{Esc}{Esc}" + kCombine + "{dump}{Esc}" + kQuit + "{dump}");
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_GE(r.dumps.size(), 1u) << r.err;
  EXPECT_TRUE(shows(r.dumps[0], "Please enter field name and press Enter"));
  EXPECT_FALSE(shows(r.dumps[0], "Edit old field"));
}

TEST(Vxovl1, StartedOnItsOwnItStartsTheEditorAfresh) {
  VxRunner vx;
  VxResult r = vx.run("{dump}", std::getenv("ORV_BIN"), "vxovl1");
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_GE(r.dumps.size(), 1u) << r.err;
  EXPECT_TRUE(shows(r.dumps[0], "Untitled, page 1"));
}

}  // namespace
}  // namespace orv
