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

// Text is converted a stretch of plain bytes at a time: any byte, at any place in a stretch
// of plain text, still comes out as its own glyph.
TEST(Cp437, EveryByteInsidePlainTextIsItsGlyph) {
  for (int b = 0; b < 256; ++b) {
    for (size_t at = 0; at < 17; ++at) {
      std::string text(20, 'x');
      text[at] = static_cast<char>(b);
      std::string want(at, 'x');
      appendUtf8(want, unicodeOf(static_cast<unsigned char>(b)));
      want += std::string(19 - at, 'x');
      ASSERT_EQ(toUtf8(text), want) << "byte " << b << " at " << at;
    }
  }
}

TEST(Cp437, EveryByteHasADistinctGlyphExceptBlanks) {
  for (int b = 1; b < 256; ++b) {
    if (b == 32 || b == 255) continue;
    EXPECT_EQ(cp437Of(unicodeOf(static_cast<unsigned char>(b))), b) << b;
  }
  EXPECT_EQ(cp437("€"), "?");
}

}  // namespace orv
