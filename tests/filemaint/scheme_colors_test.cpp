// The record screen takes its colours from the installation's schemes, as the designer does;
// a scheme left black on black shows in the classic colours instead.
#include <gtest/gtest.h>

#include "editor-shared/editor_colors.h"
#include "recscreen/record_form.h"
#include "screen/color_schemes.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

using SchemeColors = ScreenTest;

// The first cell of the first row showing text.
std::pair<int, int> cellOf(const std::string& text) {
  for (int r = 1; r <= kRows; ++r)
    if (size_t c = rowText(r).find(text); c != std::string::npos) return {r, static_cast<int>(c) + 1};
  ADD_FAILURE() << text << " not on the screen";
  return {1, 1};
}

void drawItem() {
  RecordScreen s{"ITEMS", "IVITEM", "Item", {}, {}, {}};
  s.fields.push_back(
      {"ITEM NUMBER", "item_number", 0, 12, ScreenField::Kind::Text, 0, nullptr, ""});
  drawRecord(s, "PIPE-2IN    ", "ON HAND 3");
}

ColorPair first(int scheme) {
  const int b = SYSFIRST(203 + scheme);
  return {b & 15, b >> 4};
}

TEST_F(SchemeColors, EachPartOfTheRecordScreenHasItsScheme) {
  struct Case {
    int scheme;
    std::pair<int, int> cell;
  };
  drawItem();
  const Case cases[] = {{clr::ActiveTitle, {2, 2}},
                        {clr::Shade, {20, 1}},
                        {clr::ActiveText, cellOf("ITEM NUMBER")},
                        {clr::ActiveText, cellOf("ON HAND 3")},
                        {clr::ActiveData, cellOf("PIPE-2IN")},
                        {clr::Menu, {25, 1}}};
  const int schemes[][3] = {
      {clr::ActiveTitle, 14, 2}, {clr::ActiveText, 0, 3}, {clr::ActiveData, 15, 5}, {clr::Menu, 1, 7}};
  for (const auto& [n, fg, bg] : schemes) PUTCLR(n, fg, bg);
  drawItem();
  for (const Case& c : cases)
    EXPECT_EQ(GETCL(c.cell.first, c.cell.second), GETCLR(c.scheme))
        << "scheme " << c.scheme << " at " << c.cell.first << "," << c.cell.second;

  // Unset schemes: the classic pairs, never black on black.
  for (int n = 1; n <= 20; ++n) PUTCLR(n, 0, 0);
  drawItem();
  for (const Case& c : cases) {
    const ColorPair got = GETCL(c.cell.first, c.cell.second);
    EXPECT_EQ(got, first(c.scheme)) << "scheme " << c.scheme;
    EXPECT_NE(got.fg, got.bg) << "scheme " << c.scheme;
  }
}

}  // namespace
}  // namespace orv
