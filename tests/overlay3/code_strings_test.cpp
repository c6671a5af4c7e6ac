#include "editor-shared/code_strings.h"

#include <gtest/gtest.h>

#include "tests/screen/fixture.h"

namespace orv {
namespace {

TEST(CodeString, ValidStringsDecode) {
  struct Case {
    const char* s;
    std::string bytes;
  } cases[] = {
      {"", ""},
      {"27,69", "\x1b\x45"},
      {"H1B45", "\x1b\x45"},
      {"h1b", "\x1b"},
      {"hfF,0", std::string("\xff\x00", 2)},
      {"H", ""},
      {"27,\"E\"",
       "\x1b"
       "E"},
      {"'A,B'", "A,B"},
      {"\"it's\",'say \"x\"'",
       "it's"
       "say \"x\""},
      {"255,009", "\xff\x09"},
  };
  for (const Case& c : cases) {
    CodeScan r = SCANCODE(c.s);
    EXPECT_EQ(r.error, 0) << c.s;
    EXPECT_EQ(r.bytes, c.bytes) << c.s;
  }
}

// The error number and how many characters of the string come up to the fault: the arrow of
// the message stands under the last of them.
TEST(CodeString, FaultsAndWhereTheyAreFound) {
  struct Case {
    const char* s;
    int error, at;
  } cases[] = {
      {"27, 69", kBadDecimal, 6},  // the faulty item is the last one
      {"27 ,69", kBadDecimal, 4},  // a blank inside an item: found at the comma after it
      {"999x", kBadDecimal, 4},    // characters are checked before the value
      {"256", kDecimalTooBig, 3},
      {"0001", kDecimalTooBig, 4},
      {"H1B4", kOddHex, 4},
      {"h1g", kBadHex, 3},
      {"''", kEmptyQuotes, 2},
      {"\"\"", kEmptyQuotes, 2},
      {"'AB'C", kTextAfterQuote, 5},
      {"'AB''C'", kQuoteAfterText1, 5},  // under the third quote
      {"27\"x\"", kQuoteAfterText2, 3},
      {"'AB", kOpenQuote1, 3},
      {"\"AB,'", kOpenQuote2, 5},
      {"27,", kMissingCode, 3},
      {",27", kMissingCode, 1},  // under the comma
      {"27,,69", kMissingCode, 4},
      {"x,27,", kMissingCode, 2},  // a string ending in a comma names that fault first
      {"'a,", kOpenQuote1, 3},     // an open quote outranks the trailing comma
  };
  for (const Case& c : cases) {
    CodeScan r = SCANCODE(c.s);
    EXPECT_EQ(r.error, c.error) << c.s;
    EXPECT_EQ(r.at, c.at) << c.s;
    EXPECT_EQ(r.bytes, "") << c.s;
  }
}

TEST(CodeString, ItemRoutines) {
  EXPECT_EQ(HEXPAIR("1B"), 27);
  EXPECT_EQ(HEXPAIR("FF"), 255);
  EXPECT_EQ(CODEITEM("").error, kMissingCode);
  EXPECT_EQ(CODEITEM("'x").error, kEmptyQuotes);  // too short to hold a code, whatever it ends in
  EXPECT_EQ(CODEITEM("'xy").error, kTextAfterQuote);
  EXPECT_EQ(CODEMSG(kOddHex), "Uneven number of characters in hex code");
  EXPECT_EQ(CODEMSG(0), "");
  EXPECT_EQ(CODEMSG(12), "");
}

using CodeMessage = ScreenTest;

// The CP437 bytes of a row of a recorded screen.
std::string cells(const ScreenState& shown, int row) {
  std::string out;
  for (int c = 1; c <= kCols; ++c)
    out += static_cast<char>(shown.cells[(row - 1) * kCols + c - 1].ch);
  return out;
}

// The message shows the string indented by two and, on the next line, the arrow under the
// character at which the fault was found.
TEST_F(CodeMessage, ArrowStandsUnderTheFault) {
  struct Case {
    std::string s;
    size_t faultAt;  // index in s of the character the arrow points at
  } cases[] = {{"27, 69", 5}, {"'AB''C'", 4}, {",27", 0}};
  for (const Case& c : cases) {
    Recorder& rec = record("{Esc}");
    ASSERT_NE(PARSECODE(c.s).error, 0) << c.s;
    ASSERT_EQ(rec.waits.size(), 1u) << c.s;
    const ScreenState& shown = rec.waits[0].screen;
    int msgRow = 0;
    for (int row = 1; row <= kRows && msgRow == 0; ++row)
      if (cells(shown, row).find("Printer code error: ") != std::string::npos) msgRow = row;
    ASSERT_GT(msgRow, 0) << c.s;
    const size_t start = cells(shown, msgRow + 2).find("  " + c.s + " ");
    ASSERT_NE(start, std::string::npos) << c.s;
    EXPECT_EQ(cells(shown, msgRow + 3).find('\x18'), start + 2 + c.faultAt) << c.s;
  }
}

}  // namespace
}  // namespace orv
