/*
 * Checks that HELP draws its topic before the first key is read and puts the screen back after
 * Esc.
 */
#include "screen/topic_help.h"

#include "fixture.h"

namespace orv {
namespace {

using Help = ScreenTest;

// Searches row by row, so text wrapped over two rows is not found.
bool onScreen(const ScreenState& s, const std::string& utf8) {
  for (int r = 1; r <= kRows; ++r)
    if (ScreenTest::text(s, r, 1, kCols).find(utf8) != std::string::npos) return true;
  return false;
}

TEST_F(Help, ShowsTheTopicAtOnceAndRestores) {
  COLORS(2, 3);
  PRINTAT(10, 10, "behind the help");
  const std::string before = SCRSAVE();
  Recorder& rec = record("{Esc}");
  HELP(Topic{12});
  ASSERT_EQ(rec.waits.size(), 1u);
  EXPECT_EQ(rec.waits[0].helpTopic, Topic{12});
  EXPECT_TRUE(onScreen(rec.waits[0].screen, "No help file is registered."));
  // The topic stays current after the help closes.
  EXPECT_EQ(helpState().topic, Topic{12});
  EXPECT_EQ(SCRSAVE(), before);
}

}  // namespace
}  // namespace orv
