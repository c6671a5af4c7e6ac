// Text broken into lines for a window or the screen.
#include <gtest/gtest.h>

#include "base/text.h"

namespace orv {
namespace {

TEST(WrapWords, BreaksBetweenWordsWithinTheWidth) {
  struct Case {
    const char* text;
    size_t width;
    std::vector<std::string> lines;
  };
  // The double blank counts as one, so "two spaces" fills its 10 columns exactly. A word longer
  // than the width is cut into full pieces, and its 9-character tail leaves no room for "ok".
  const Case cases[] = {
      {"", 10, {}},
      {"permission denied for schema public", 20, {"permission denied", "for schema public"}},
      {"exactly ten", 11, {"exactly ten"}},
      {"two  spaces kept apart", 10, {"two spaces", "kept apart"}},
      {"/a/path/longer/than/the/width ok", 10, {"/a/path/lo", "nger/than/", "the/width", "ok"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapWords(c.text, c.width), c.lines) << c.text;
}

}  // namespace
}  // namespace orv
