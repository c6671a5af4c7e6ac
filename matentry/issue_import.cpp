/*
 * Runs each imported issue row through the issue rules while importRows drives the reading, and
 * keeps running totals so that a shortage is judged against the rows before it as well.
 */
#include "matentry/issue_import.h"

#include <map>
#include <set>

#include "base/bytes.h"
#include "matentry/issue_rules.h"

namespace orv {

ImportReport importIssues(Checker& checker, const std::string& name, std::istream& in,
                          bool returns, const std::function<void(int)>& progress) {
  // Quantities on hand are remembered from their first reading; the rows taken since then are
  // counted in taken instead.
  IssueRules rules(checker, true);
  std::map<std::string, double> taken;  // units of the rows before, by item and location
  std::set<std::string> warned;
  return importRows(checker, "IVJC", name, in,
                    [&](std::string& rec, int, std::vector<Problem>& problems,
                        std::vector<Problem>& warnings) {
                      rules.fillDescription(rec);
                      const double units = IssueRules::units(rec);
                      if (units < 0 && !returns)
                        problems.push_back({"units", "is below zero; a return needs --returns"});
                      const std::string loc = IssueRules::itemLocation(rec);
                      // Said once for a location, at the row that takes it below zero.
                      if (!warned.count(loc))
                        if (auto w = rules.shortOnHand(rec, taken[loc])) {
                          warnings.push_back(*w);
                          warned.insert(loc);
                        }
                      // Added after the check, which counts the row's own units itself. With 10 on
                      // hand, rows of 6, 5 and 3 warn once, at the 5.
                      taken[loc] += units;
                    },
                    progress);
}

}  // namespace orv
