#include "matentry/issue_import.h"

#include <map>

#include "base/bytes.h"
#include "matentry/issue_rules.h"

namespace orv {

ImportReport importIssues(Checker& checker, const std::string& name, std::istream& in,
                          bool returns) {
  IssueRules rules(checker, true);
  std::map<std::string, double> taken;  // units of the rows before, by item and location
  return importRows(checker, "IVJC", name, in,
                    [&](std::string& rec, int, std::vector<Problem>& problems,
                        std::vector<Problem>& warnings) {
                      rules.fillDescription(rec);
                      const double units = IssueRules::units(rec);
                      if (units < 0 && !returns)
                        problems.push_back({"units", "is below zero; a return needs --returns"});
                      const std::string loc = IssueRules::itemLocation(rec);
                      if (auto w = rules.shortOnHand(rec, taken[loc])) warnings.push_back(*w);
                      taken[loc] += units;
                    });
}

}  // namespace orv
