#include "base/cp437.h"

#include <gtest/gtest.h>

namespace orv {

TEST(Cp437, BoxGlyphsRoundTrip) {
  std::string box = cp437("╔═╗║╚╝╡╞▒░█←→↑↓");
  ASSERT_EQ(box.size(), 15u);
  EXPECT_EQ(static_cast<unsigned char>(box[0]), 201);
  EXPECT_EQ(static_cast<unsigned char>(box[1]), 205);
  EXPECT_EQ(static_cast<unsigned char>(box[8]), 177);
  EXPECT_EQ(static_cast<unsigned char>(box[11]), 27);
  EXPECT_EQ(toUtf8(box), "╔═╗║╚╝╡╞▒░█←→↑↓");
}

TEST(Cp437, ControlBytesDrawAsGlyphs) {
  std::string raw = {'\x01', '\x1b', '\x7f', '\0'};
  EXPECT_EQ(toUtf8(raw), "☺←⌂ ");
}

TEST(Cp437, EveryByteHasADistinctGlyphExceptBlanks) {
  for (int b = 1; b < 256; ++b) {
    if (b == 32 || b == 255) continue;
    EXPECT_EQ(cp437Of(unicodeOf(static_cast<unsigned char>(b))), b) << b;
  }
  EXPECT_EQ(cp437("€"), "?");
}

}  // namespace orv
