// The entry screen driven headless: a new issue typed in with its checks (zero units refused
// and the cursor put back, a return confirmed), the job by its levels or from the list of the
// jobs of the levels typed, the station's own entries first, a delete.
#include <gtest/gtest.h>

#include "tests/filemaint/station.h"
#include "tests/matentry/fixture.h"

namespace orv {
namespace {

using namespace orv::entrytest;
using stationtest::Station;

TEST(MatentryScreen, AnIssueEnteredWithItsChecks) {
  TempDir tmp;
  const std::string dir = makeCompany(tmp);
  Station st(bin("matentry"), dir, "me");
  // Item, location, units 0 (refused), then 2; the job; saved.
  ASSERT_TRUE(st.send("{Enter}PIPE{Enter}MAIN{Enter}0{Enter}{Enter}20002{Enter}001{Enter}001{F10}{dump}{Esc}{dump}",
                      2));
  auto s = st.screens();
  EXPECT_TRUE(has(s[0], "UNITS must not be zero")) << s[0];
  EXPECT_TRUE(has(s[1], "cursor 7,30")) << s[1];
  EXPECT_TRUE(has(s[1], "UNIT COST 12.0000")) << s[1];
  ASSERT_TRUE(st.send("2{F10}{dump}", 3));
  s = st.screens();
  // Two on hand would be too few for more: said, and saved all the same.
  EXPECT_TRUE(has(s[2], "* PIPE               MAIN           2")) << s[2];
  // The job by its levels, the cost code last.
  EXPECT_TRUE(has(s[2], " 20002 001 001")) << s[2];
  // A return: asked, confirmed.
  ASSERT_TRUE(st.send("{Enter}BOLT{Enter}MAIN{Enter}-3{Enter}{Enter}2000{F2}{Enter}{F10}{dump}{Enter}{dump}",
                      5));
  s = st.screens();
  EXPECT_TRUE(has(s[3], "A return: take them back")) << s[3];
  EXPECT_TRUE(has(s[4], "* BOLT               MAIN          -3")) << s[4];
  // The first entry deleted.
  ASSERT_TRUE(st.send("{Down}{Enter}{Down}{Enter}{Down}{Enter}{dump}{Esc}", 6));
  EXPECT_EQ(st.finish(), 0);
  const std::string ivjc = dump(dir, "IVJC");
  EXPECT_NE(ivjc.find("PIPE,STEEL PIPE 2 IN,MAIN,         2,"), std::string::npos) << ivjc;
  EXPECT_EQ(ivjc.find("BOLT,"), std::string::npos) << ivjc;
}

// A record named that is not on file is refused with where to find or make one; a field that
// breaks a rule of its own is said without it.
TEST(MatentryScreen, AMissingReferenceSaysWhereToMakeIt) {
  TempDir tmp;
  const std::string dir = makeCompany(tmp);
  Station st(bin("matentry"), dir, "me");
  ASSERT_TRUE(st.send("{Enter}NOSUCH{Enter}MAIN{Enter}2{Enter}{Enter}20002{Enter}001{Enter}001"
                      "{F10}{dump}{Esc}{Up}{Up}{Up}{Up}{Up}{Up}{Up}PIPE{Enter}{Enter}0{F10}{dump}"
                      "{Esc}",
                      2));
  const auto s = st.screens();
  EXPECT_TRUE(has(s[0], "ITEM no item NOSUCH on file")) << s[0];
  EXPECT_TRUE(has(s[0], "F2 lists those on file; a new one is added in \"Maintain files\"."))
      << s[0];
  EXPECT_TRUE(has(s[1], "UNITS must not be zero")) << s[1];
  EXPECT_FALSE(has(s[1], "Maintain files")) << s[1];
}

// The cost-code level offers the cost codes that fit it; a longer code is left out.
TEST(MatentryScreen, TheCostCodeLevelPicksFromTheCostCodesThatFit) {
  TempDir tmp;
  const std::string dir = makeCompany(tmp);
  loadRaw(dir, "JCCOST",
          "cost_code,cost_description\n001,FOOTINGS\n01-100,SITE PREPARATION\n002,FORMS\n");
  Station st(bin("matentry"), dir, "me");
  ASSERT_TRUE(st.send("{Enter}PIPE{Enter}MAIN{Enter}2{Enter}{Enter}20002{Enter}001{Enter}{dump}"
                      "{F2}{dump}{Enter}{F10}{dump}{Esc}",
                      3));
  const auto s = st.screens();
  EXPECT_TRUE(has(s[0], "F2 lists the cost codes ")) << s[0];
  EXPECT_TRUE(has(s[1], "COST CODES")) << s[1];
  EXPECT_TRUE(has(s[1], "001") && has(s[1], "FOOTINGS") && has(s[1], "FORMS")) << s[1];
  EXPECT_FALSE(has(s[1], "SITE PREPARATION")) << s[1];
  EXPECT_TRUE(has(s[2], "* PIPE               MAIN           2")) << s[2];
  EXPECT_EQ(st.finish(), 0);
  const std::string ivjc = dump(dir, "IVJC");
  EXPECT_NE(ivjc.find(",20002001001,"), std::string::npos) << ivjc;
}

}  // namespace
}  // namespace orv
