/*
 * Checks the posting recap's text, first piece by piece and then as whole pages. The number, date,
 * heading and detail formatters are compared with fixed strings. The page test then drives a Recap
 * through RECAPHDR, RECAPLINE and RECAPEND in that order and collects what its output callback
 * receives, so page breaks, padding and line ends are compared too.
 */
#include "posting/recap.h"

#include <gtest/gtest.h>

#include "postdata/postcalc.h"

namespace orv {
namespace {

TEST(Recap, UnitsAndDates) {
  // Results are right-aligned in ten columns, with up to four decimals, no zero before the point
  // and no sign on a value that rounds to zero. A longer number keeps its first ten characters:
  // 12345678.1235 gives 12345678.1.
  struct Case {
    double v;
    const char* out;
  } cases[] = {{-2.5, "      -2.5"},
               {3, "         3"},
               {0, "         0"},
               {0.5, "        .5"},
               {1.23456, "    1.2346"},
               {-0.00004, "         0"},
               {12345678.12345, "12345678.1"},
               {-123456789.5, "-123456789"}};
  for (auto c : cases) EXPECT_EQ(UNITSOUT(10, c.v), c.out) << c.v;
  EXPECT_EQ(recapDate("052391"), "05/23/91");
  EXPECT_EQ(recapDate("      "), "        ");
}

JobSegments segments() {
  JobSegments s;
  s.width[1] = 5, s.width[2] = 3, s.width[3] = 3;
  s.name[1] = "JOB       ", s.name[2] = "PHASE     ", s.name[3] = "COST      ";
  s.name[4] = "EXTRA     ", s.name[5] = "MORE      ";
  return s;
}

TEST(Recap, HeadingCarriesTheSegmentNames) {
  std::string h = recapHeading(segments());
  ASSERT_EQ(h.size(), 132u);
  EXPECT_EQ(h.substr(0, 77),
            "ITEM KEY           DESCRIPTION                    LOC        UNITS   DATE    ");
  // Each name is cut to its segment's width and followed by a blank: 6 + 4 + 4 columns, then 16
  // blanks. Segments 4 and 5 are given no width and do not appear.
  EXPECT_EQ(h.substr(77, 30), "JOB   PHA COS                 ");
  EXPECT_EQ(h.substr(107), "TYPE  CR  ACCT  DB ACCT  ");
}

IvjcTxn txn(const char* units, const char* date) {
  return {"WIDGET-100        ",
          "STEEL WIDGET, THREE INCH, GALVANISED",
          "MAIN ",
          units,
          date,
          "10045PH1C07         ",
          "M",
          "14000000",
          "50001000"};
}

TEST(Recap, DetailColumns) {
  Arr1<int, 5> w;
  w[1] = 5, w[2] = 3, w[3] = 3, w[4] = 0, w[5] = 0;
  IvjcTxn t = txn("  -2.5    ", "052391");
  std::string d = recapDetail(t, fmtJobKey(t.job, w));
  EXPECT_EQ(d,
            "WIDGET-100         STEEL WIDGET, THREE INCH, GALV MAIN        -2.5 05/23/91  "
            "10045 PH1 C07                  M    1400-0000 5000-1000");
}

// A run of pages as a disk file sees it, byte for byte.
TEST(Recap, PagesByteForByte) {
  PostBlock blk;
  blk.COLINE1 = "DEMO CO", blk.COLINE2 = "1 MAIN ST", blk.COLINE3 = "TOWN";
  blk.PAGEPRE = "\x1b";
  std::string out;
  int statuses = 0;
  Recap r{blk, [&](std::string_view s) { out += s; }, [&] { ++statuses; }, "12/22/26"};
  r.heading = recapHeading(segments());
  // Six heading lines and two details reach LPP 8, so the third detail opens page two. Five blank
  // lines fill page one to PGLEN 13; page two, with 6 + 1 lines, needs six.
  r.DEVICE = 3, r.PGLEN = 13, r.LPP = 13 - 5;
  blk.HDRADDR = 1;
  r.RECAPHDR();
  Arr1<int, 5> w;
  w.fill(0);
  for (const char* u : {"1", "2", "3"}) r.RECAPLINE(txn(u, "      "), fmtJobKey("", w));
  r.RECAPEND();

  auto pad = [](std::string s, size_t n) { return s + std::string(n - s.size(), ' '); };
  std::string l1 =
      pad("\x1b" + std::string(42, ' ') + "INVENTORY TO JOB COST POSTING SESSION RECAP", 124) +
      "PAGE   1\r\n";
  // Centred lines start after (130 - length) / 2 columns: 61, 60 and 63 for lengths 7, 9 and 4.
  std::string l2 = "12/22/26" + std::string(53, ' ') + "DEMO CO\r\n";
  std::string a1 = std::string(60, ' ') + "1 MAIN ST\r\n", a2 = std::string(63, ' ') + "TOWN\r\n";
  std::string hd = r.heading + "\r\n" + std::string(132, '=') + "\r\n";
  auto blank = [](int n) {
    std::string b;
    while (n-- > 0) b += "\r\n";
    return b;
  };
  auto det = [&](const char* u) {
    // The expected line comes from recapDetail itself, so this test covers the page flow, not the
    // detail's columns.
    return recapDetail(txn(u, "      "), fmtJobKey("", w)) + "\r\n";
  };
  std::string expect =
      l1 + l2 + a1 + a2 + hd + det("1") + det("2") + blank(5) +
      pad("\x1b" + std::string(42, ' ') + "INVENTORY TO JOB COST POSTING SESSION RECAP", 124) +
      "PAGE   2\r\n" + l2 + a1 + a2 + hd + det("3") + blank(6);
  EXPECT_EQ(out, expect);
  EXPECT_EQ(statuses, 2);
  EXPECT_EQ(r.PAGEN, 3);

  // The screen file: no address lines, no padding at the end.
  out.clear();
  Recap s{blk, [&](std::string_view x) { out += x; }, nullptr, "12/22/26"};
  s.heading = r.heading, s.DEVICE = 2, s.PGLEN = 10, s.LPP = 8;
  s.RECAPHDR();
  s.RECAPLINE(txn("1", "      "), fmtJobKey("", w));
  s.RECAPEND();
  std::string l1s =
      pad("\x1b" + std::string(42, ' ') + "INVENTORY TO JOB COST POSTING SESSION RECAP", 124) +
      "PAGE   1\r\n";
  EXPECT_EQ(out, l1s + l2 + hd + det("1"));
}

}  // namespace
}  // namespace orv
