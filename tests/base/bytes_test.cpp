#include "base/bytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace orv {
namespace {

// A 16-bit field holds a signed or an unsigned value as the same two bytes.
TEST(Bytes, SixteenBitFieldsTakeSignedAndUnsignedValues) {
  const struct {
    int v;
    std::string bytes;
    int16_t back;
  } cases[] = {
      {0, std::string(2, '\0'), 0},
      {1, std::string("\x01\x00", 2), 1},
      {-1, "\xff\xff", -1},
      {32767, "\xff\x7f", 32767},
      {-32768, std::string("\x00\x80", 2), -32768},
      {32768, std::string("\x00\x80", 2), -32768},
      {65535, "\xff\xff", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mki(c.v), c.bytes) << c.v;
    std::string rec(4, ' ');
    putI16(rec, 1, c.v);
    EXPECT_EQ(rec, ' ' + c.bytes + ' ') << c.v;
    EXPECT_EQ(cvi(c.bytes), c.back) << c.v;
  }
}

// A value that fits neither is refused before anything is written, never cut to its low bits.
TEST(Bytes, AValueThatFitsNoSixteenBitFieldIsRefused) {
  for (int v : {65536, -32769, 70000, INT_MAX, INT_MIN}) {
    EXPECT_THROW(mki(v), std::out_of_range) << v;
    std::string rec = "xx";
    EXPECT_THROW(putI16(rec, 0, v), std::out_of_range) << v;
    EXPECT_EQ(rec, "xx") << v;
  }
}

// Only the trailing blanks go, whatever their number against the eight taken at a time.
TEST(Bytes, RtrimCutsTrailingBlanksOnly) {
  for (size_t text = 0; text <= 20; ++text)
    for (size_t blanks = 0; blanks <= 20; ++blanks) {
      std::string body(text, 'x');
      if (text > 2) body[text / 2] = ' ';  // a blank inside stays
      if (text > 0) body[0] = '\0';        // as does a byte that is no blank
      const std::string line = body + std::string(blanks, ' ');
      EXPECT_EQ(rtrimView(line), text == 0 ? "" : std::string_view(body)) << text << " " << blanks;
      EXPECT_EQ(rtrim(line), rtrimView(line));
    }
  EXPECT_EQ(rtrimView(std::string(132, ' ') + "x" + std::string(7, ' ')),
            std::string(132, ' ') + "x");
}

}  // namespace
}  // namespace orv
