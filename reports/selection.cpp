/*
 * Lists the reports and decides whether selections can be used, which ones a report would ignore,
 * and whether a record's date or job falls inside them. Dates are checked by validDate and
 * compared through dateOrder, whose text sorts in order of time. inDates counts on bounds that
 * refuseSelection has passed, since a bad date turns into an empty string there.
 */
#include "reports/selection.h"

#include <cstdlib>

#include "base/bytes.h"
#include "base/text.h"

namespace orv {

const std::vector<ReportInfo>& reportList() {
  static const std::vector<ReportInfo> list = {
      {ReportKind::JobCost, "jobcost", "Job cost", "JOB COST REPORT",
       kDates | kJobs | kDetail | kCostType},
      {ReportKind::Valuation, "valuation", "Inventory valuation", "INVENTORY VALUATION", 0},
      {ReportKind::Distribution, "distribution", "Distribution by account",
       "DISTRIBUTION BY ACCOUNT", kDates | kDetail},
      {ReportKind::Reconcile, "reconcile", "Posting reconciliation", "POSTING RECONCILIATION",
       kDates | kDetail},
  };
  return list;
}

const ReportInfo* reportNamed(std::string_view name) {
  for (const ReportInfo& r : reportList())
    if (name == r.name) return &r;
  return nullptr;
}

bool validDate(std::string_view d) {
  if (d.size() != 6) return false;
  for (char c : d)
    if (!isDigit(c)) return false;
  // The digit check comes first because atoi would accept a sign or a leading blank.
  const int m = std::atoi(std::string(d.substr(0, 2)).c_str());
  const int day = std::atoi(std::string(d.substr(2, 2)).c_str());
  const int y = std::atoi(std::string(d.substr(4, 2)).c_str());
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || day < 1 || day > kDays[m - 1]) return false;
  // Dividing by four is enough: the one century year in 1970-2069 is 2000, a leap year.
  return !(m == 2 && day == 29 && y % 4 != 0);
}

std::string dateOrder(std::string_view d) {
  if (!validDate(d)) return "";
  const int y = std::atoi(std::string(d.substr(4, 2)).c_str());
  // The year moves to the front, so 011526 becomes 20260115 and sorts after 123125, which becomes
  // 20251231.
  return std::string(y < 70 ? "20" : "19") + std::string(d.substr(4, 2)) +
         std::string(d.substr(0, 4));
}

Refusal refuseSelection(const Selection& s, const SelectionNames& n) {
  auto date = [](const char* name, const std::string& v, Field f) {
    return Refusal{std::string(name) + " " + v + ": no such date (MMDDYY, for example 011526)", f};
  };
  if (!s.dateFrom.empty() && !validDate(s.dateFrom))
    return date(n.dateFrom, s.dateFrom, Field::DateFrom);
  if (!s.dateTo.empty() && !validDate(s.dateTo)) return date(n.dateTo, s.dateTo, Field::DateTo);
  // Both dates are known to be valid by now; an invalid one would compare as the earliest.
  if (!s.dateFrom.empty() && !s.dateTo.empty() && dateOrder(s.dateFrom) > dateOrder(s.dateTo))
    return {std::string(n.dateFrom) + " " + s.dateFrom + " is after " + n.dateTo + " " + s.dateTo,
            Field::DateFrom};
  if (!s.jobFrom.empty() && !s.jobTo.empty() && s.jobFrom > s.jobTo)
    return {std::string(n.jobFrom) + " " + s.jobFrom + " is after " + n.jobTo + " " + s.jobTo,
            Field::JobFrom};
  if (!s.costType.empty() && (s.costType.size() != 1 || s.costType[0] <= ' '))
    return {std::string(n.costType) + " " + s.costType + ": one letter, for example M",
            Field::CostType};
  return {};
}

std::vector<std::string> ignoredSelections(const ReportInfo& r, const Selection& s,
                                           const SelectionNames& n) {
  std::vector<std::string> out;
  auto unused = [&](unsigned use, bool given, const char* name) {
    if (given && !(r.uses & use)) out.push_back(name);
  };
  unused(kDates, !s.dateFrom.empty(), n.dateFrom);
  unused(kDates, !s.dateTo.empty(), n.dateTo);
  unused(kJobs, !s.jobFrom.empty(), n.jobFrom);
  unused(kJobs, !s.jobTo.empty(), n.jobTo);
  unused(kDetail, s.detail, "--detail");
  unused(kCostType, !s.costType.empty(), n.costType);
  return out;
}

bool inDates(const Selection& s, std::string_view d) {
  if (s.dateFrom.empty() && s.dateTo.empty()) return true;
  const std::string o = dateOrder(d);
  if (!s.dateFrom.empty() && o < dateOrder(s.dateFrom)) return false;
  // A record without a valid date has an empty order: the lower bound drops it above, and this
  // test drops it when only an upper bound is given.
  return s.dateTo.empty() || (!o.empty() && o <= dateOrder(s.dateTo));
}

bool inJobs(const Selection& s, std::string_view job) {
  const std::string j = rtrim(job);
  // Only as many characters as the bound has are compared, so an upper bound of 12 takes in job
  // 1299, while a lower bound of 12 leaves out job 1.
  if (!s.jobFrom.empty() && j.substr(0, s.jobFrom.size()) < s.jobFrom) return false;
  return s.jobTo.empty() || j.substr(0, s.jobTo.size()) <= s.jobTo;
}

}  // namespace orv
