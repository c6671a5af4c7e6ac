#include "editor-shared/print_names.h"

#include "tests/screen/fixture.h"

namespace orv {
namespace {

using Pickers = ScreenTest;

TEST_F(Pickers, NamesOfThePrintCodeDigits) {
  const struct {
    int code;
    const char *attr, *pitch;
  } cases[] = {
      {0, "NORMAL", "PICA"},       {5, "NORMAL", "UNSUPPORTED"}, {123, "UNDERLINE", "WIDE"},
      {31, "ITALIC", "ELITE"},     {12, "BOLD", "COMPRESSED"},   {47, "UNSUPPORTED", "UNSUPPORTED"},
      {-3, "UNSUPPORTED", "WIDE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ATTRNAME(c.code), c.attr) << c.code;
    EXPECT_EQ(PITCHNAME(c.code), c.pitch) << c.code;
  }
}

TEST_F(Pickers, SizeTexts) {
  EXPECT_EQ(RJUST(5, 2), " 5");
  EXPECT_EQ(RJUST(123, 2), "23");
  EXPECT_EQ(RJUST(-5, 4), "  -5");
  EXPECT_EQ(RJUST(66, 3), " 66");
  EXPECT_EQ(INCHTEXT(2.5), " 2.5 inches");
  EXPECT_EQ(INCHTEXT(1), " 1.0 inch");
  EXPECT_EQ(LINETEXT(1), "1 line");
  EXPECT_EQ(LINETEXT(0), "0 lines");
  EXPECT_EQ(RECTEXT(3), "3 records");
}

// Each picker changes only its own digit, keeps the item shown last whatever key ends it, and
// hands the field's completion back.
TEST_F(Pickers, AttributeAndPitchChoices) {
  const struct {
    bool attr;
    int code;
    const char* keys;
    int want, completion;
  } cases[] = {
      {false, 5, "{End}{Enter}", 3, 255},   // UNSUPPORTED starts on PICA
      {true, 5, "{F8}{Enter}", 15, 255},    // BOLD
      {true, 123, "{F8}{Enter}", 33, 255},  // from UNDERLINE to ITALIC, hundreds dropped
      {true, 0, "{F8}{Esc}", 10, 1},        // Esc keeps BOLD
      {false, 7, "{Esc}", 0, 1},            // an unsupported digit becomes 0 even on Esc
      {false, 21, "{F8}{Up}", 22, 2},      {true, 21, "{Down}", 21, 3},
      {false, 30, "w", 33, 255},  // first letter
  };
  for (const auto& c : cases) {
    keys(c.keys);
    int code = c.code;
    const int done =
        static_cast<int>(c.attr ? PICKATTR(13, 25, 10, 50, code) : PICKPITCH(11, 25, 10, 50, code));
    EXPECT_EQ(code, c.want) << c.keys << " on " << c.code;
    EXPECT_EQ(done, c.completion) << c.keys << " on " << c.code;
  }
}

TEST_F(Pickers, TagChoice) {
  VxState S;
  std::string tag = "Heading";
  EXPECT_EQ(PICKTAG(S, 15, 25, 10, 50, tag), FieldExit::Accepted);  // no tags: no key is read
  EXPECT_EQ(tag, "");

  S.TAGLIST[1] = "Body Text", S.TAGLIST[2] = "Heading", S.TAGLIST[3] = "Table of Contents Entry";
  tag = "Heading";
  keys("{F8}{Enter}");
  EXPECT_EQ(PICKTAG(S, 15, 25, 10, 50, tag), FieldExit::Accepted);
  EXPECT_EQ(tag, "Table of Contents Entry");  // whole, though the field shows 15 characters
  EXPECT_EQ(text(15, 25, 15), "Table of Conten");
  tag = "Gone";
  keys("{Esc}");
  EXPECT_EQ(PICKTAG(S, 15, 25, 10, 50, tag), FieldExit::Escaped);
  EXPECT_EQ(tag, "Body Text");
}

}  // namespace
}  // namespace orv
