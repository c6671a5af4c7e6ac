/*
 * Checks how a form's line counts become three stacked windows, and the titles, states and ruler
 * that go with them. Each test fills in a VxState, calls the layout functions on it and reads the
 * results back from the same object.
 */
#include "editor-shared/canvas_windows.h"

#include <gtest/gtest.h>

#include "base/cp437.h"

namespace orv {
namespace {

TEST(WinLayout, SqueezeAndAdjustment) {
  struct Case {
    // In these cases the windows share at most 18 rows, with one row between neighbours: 30/1/30
    // shows 9, 1 and 8 lines, so the windows start at rows 4, 4+9+1 = 14 and 14+1+1 = 16.
    int hdr, item, ftr, page;
    int vis[3], row[3];
  } cases[] = {
      {30, 1, 30, 66, {9, 1, 8}, {4, 14, 16}},  {20, 20, 20, 66, {6, 6, 6}, {4, 11, 18}},
      {6, 1, 6, 66, {6, 1, 6}, {4, 11, 13}},    {0, 1, 6, 66, {0, 1, 6}, {4, 5, 7}},
      {66, 66, 66, 66, {6, 6, 6}, {4, 11, 18}}, {40, 0, 40, 66, {9, 0, 9}, {4, 14, 15}},
      {30, 1, 0, 10, {17, 1, 0}, {4, 22, 24}},  // a page shorter than its windows
  };
  for (const Case& c : cases) {
    VxState S;
    S.HDRLINES = c.hdr, S.ITEMLINES = c.item, S.FTRLINES = c.ftr, S.PAGELINES = c.page;
    WINLAYOUT(S);
    for (int w = 1; w <= 3; ++w) {
      EXPECT_EQ(S.WINVIS[w], c.vis[w - 1]) << c.hdr << "/" << c.item << "/" << c.ftr << " w" << w;
      EXPECT_EQ(S.WINROW[w], c.row[w - 1]) << c.hdr << "/" << c.item << "/" << c.ftr << " w" << w;
      EXPECT_LE(S.WINVIS[w], S.WINLEN[w]);
    }
  }
}

TEST(WinLayout, GeometryTextAndPositions) {
  VxState S;
  S.RESWIN = 1, S.HDRLINES = 2, S.ITEMLINES = 1, S.FTRLINES = 0, S.PAGELINES = 66;
  S.TEXT(1, 2) = "kept";
  S.TEXT(3, 2) = "beyond the footer";
  S.WPOS(2, 1) = 3, S.HPOS[1] = 40;
  WINLAYOUT(S);
  EXPECT_EQ(S.LEFTCOL, 21);
  EXPECT_EQ(S.VIEWW, 60);
  EXPECT_EQ(S.MAXCOL, 140);
  EXPECT_EQ(S.TEXT(1, 2), "kept" + std::string(136, ' '));
  EXPECT_EQ(S.TEXT(1, 3), std::string(140, ' '));
  EXPECT_EQ(S.TEXT(1, 4), "");
  EXPECT_EQ(S.TEXT(3, 2), "");
  EXPECT_EQ(S.WPOS(2, 1), 0);
  EXPECT_EQ(S.WPOS(2, 2), 1);
  EXPECT_EQ(S.HPOS[1], 0);
  EXPECT_EQ(S.HPOS[2], 1);
  S.RESWIN = 0;
  WINLAYOUT(S);
  EXPECT_EQ(S.LEFTCOL, 1);
  EXPECT_EQ(S.VIEWW, 80);
}

TEST(WinLayout, TitlesStateAndRuler) {
  VxState S;
  S.HDRLINES = 6, S.ITEMLINES = 1, S.FTRLINES = 0;
  WINTITLES(S);
  EXPECT_EQ(S.WDESC[1], "Header = 6 lines");
  EXPECT_EQ(S.WDESC[2], "Items = 1 line/record");
  EXPECT_EQ(S.WDESC[3], "Footer = 0 lines");
  S.CURWIN = 2;
  WINSTATE(S);
  EXPECT_EQ(S.WSTATE[1], 2);
  EXPECT_EQ(S.WSTATE[2], 1);
  EXPECT_EQ(S.CURGRP, 2);
  S.CURWIN = 3;
  WINSTATE(S);
  EXPECT_EQ(S.CURGRP, 1);
  RULERINIT(S);
  ASSERT_EQ(S.RULER[1].size(), 140u);
  EXPECT_EQ(toUtf8(S.RULER[1].substr(0, 3)), "┌┬┬");
  EXPECT_EQ(toUtf8(S.RULER[1].substr(138)), "┬┐");
  ASSERT_EQ(S.RULER[2].size(), 140u);
  // Offsets count code-page bytes, one per column, so the cut comes before the conversion to
  // UTF-8. The bar after a number stands in that column: the one after 10 is column 10.
  EXPECT_EQ(toUtf8(S.RULER[2].substr(0, 20)), "    │  10│    │  20│");
  EXPECT_EQ(toUtf8(S.RULER[2].substr(130)), "    │ 140│");
}

}  // namespace
}  // namespace orv
