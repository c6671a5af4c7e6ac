// What a report is asked for: its name, the selections it takes (dates MMDDYY, a range of jobs,
// the detail lines, a cost type) and the checks made before any output is opened.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum class ReportKind { JobCost, Valuation, Distribution, Reconcile };

// The selections, as flags of what a report uses.
enum Uses : unsigned { kDates = 1, kJobs = 2, kDetail = 4, kCostType = 8 };

struct ReportInfo {
  ReportKind kind;
  const char* name;   // on the command line
  const char* menu;   // in the pick list
  const char* title;  // the report's title line
  unsigned uses;
};

// The four reports, in the order of the pick list.
const std::vector<ReportInfo>& reportList();
// The report of a command-line name; nullptr when there is none.
const ReportInfo* reportNamed(std::string_view name);

struct Selection {
  std::string dateFrom, dateTo;  // MMDDYY, empty for open
  std::string jobFrom, jobTo;    // job numbers, empty for open
  std::string costType;          // one letter, empty for all
  bool detail = false;
};

// A date of the MMDDYY form that is a day of the calendar.
bool validDate(std::string_view mmddyy);
// The date in the order of time: "YYYYMMDD", years 00-69 in 2000-2069, 70-99 in 1970-1999.
// A date that is no date gives "" (before every date).
std::string dateOrder(std::string_view mmddyy);

// Each selection's name as the caller shows it: the options, or the labels of a dialog.
struct SelectionNames {
  const char *dateFrom = "--date-from", *dateTo = "--date-to", *jobFrom = "--job-from",
             *jobTo = "--job-to", *costType = "--cost-type";
};

// The selections, to name the one refused.
enum class Field { None, DateFrom, DateTo, JobFrom, JobTo, CostType };

// Why a report cannot run: a selection refused (field says which), or a file it cannot read.
struct Refusal {
  std::string message;  // empty: the report can run
  Field field = Field::None;
};

// The selections refused before any file is read, naming the selection ("--date-from 133026:
// no such date"); an empty message when they can be used.
Refusal refuseSelection(const Selection& s, const SelectionNames& names = {});

// The selections given that the report has no use for, by name.
std::vector<std::string> ignoredSelections(const ReportInfo& r, const Selection& s,
                                           const SelectionNames& names = {});

// Whether a date (MMDDYY) and a job key fall in the selection; jobs compare on the job number's
// characters.
bool inDates(const Selection& s, std::string_view mmddyy);
bool inJobs(const Selection& s, std::string_view jobKey);

}  // namespace orv
