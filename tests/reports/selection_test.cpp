// The selections' checks: dates that are days of the calendar, ranges in order, and the
// selections a report has no use for.
#include <gtest/gtest.h>

#include "reports/selection.h"

namespace orv {
namespace {

TEST(Selection, DatesOfTheCalendar) {
  struct Case {
    const char* date;
    bool valid;
    const char* order;
  } cases[] = {
      {"011526", true, "20260115"}, {"123199", true, "19991231"}, {"022924", true, "20240229"},
      {"022925", false, ""},        {"133026", false, ""},        {"043126", false, ""},
      {"000126", false, ""},        {"0115", false, ""},          {"01152a", false, ""},
      {"      ", false, ""},        {"010170", true, "19700101"}, {"123169", true, "20691231"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(validDate(c.date), c.valid) << c.date;
    EXPECT_EQ(dateOrder(c.date), c.order) << c.date;
  }
}

TEST(Selection, RangesAndWhatTheyTakeIn) {
  Selection s;
  s.dateFrom = "123125", s.dateTo = "011526";
  EXPECT_TRUE(refuseSelection(s).message.empty());  // across the turn of the year
  EXPECT_TRUE(inDates(s, "010126"));
  EXPECT_FALSE(inDates(s, "011626"));
  EXPECT_FALSE(inDates(s, "      "));  // a blank date is in no range
  s.jobFrom = "10045", s.jobTo = "10052";
  EXPECT_TRUE(inJobs(s, "10052002004         "));  // a job's lines are in by its number
  EXPECT_FALSE(inJobs(s, "10061001001         "));
  EXPECT_FALSE(inJobs(s, "10044999999         "));
}

TEST(Selection, ReportsSayWhatTheyLeaveOut) {
  Selection s;
  s.dateFrom = "011526", s.jobFrom = "10045", s.detail = true;
  EXPECT_EQ(ignoredSelections(*reportNamed("valuation"), s),
            (std::vector<std::string>{"--date-from", "--job-from", "--detail"}));
  EXPECT_EQ(ignoredSelections(*reportNamed("distribution"), s),
            (std::vector<std::string>{"--job-from"}));
  EXPECT_TRUE(ignoredSelections(*reportNamed("jobcost"), s).empty());
  EXPECT_EQ(reportNamed("ledger"), nullptr);
}

}  // namespace
}  // namespace orv
