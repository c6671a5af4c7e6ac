// The rules of an inventory issue beyond the checks of every write, shared by the entry screen
// and the import: the item's description as the default, units above zero unless a return,
// and the quantity on hand of the location.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "records/checker.h"

namespace orv {

class IssueRules {
 public:
  // remember: the locations' quantities are read once (a batch in one transaction).
  explicit IssueRules(Checker& checker, bool remember = false);
  // Puts the item's description into a blank description of rec; nothing when the item is
  // not on file.
  void fillDescription(std::string& rec);
  // The quantity on hand of the location of rec; nullopt when it is not on file.
  std::optional<double> onHand(std::string_view rec);
  // A warning when rec's units (with `before` units already taken from the location) are more
  // than it has on hand; the posting takes them all the same.
  std::optional<Problem> shortOnHand(std::string_view rec, double before);
  // The item's description, blank when not on file.
  std::string itemDescription(std::string_view item);

  static double units(std::string_view rec);
  static std::string itemLocation(std::string_view rec);

 private:
  RecordFile items_, locations_;
  bool remember_;
  std::map<std::string, std::optional<double>> onHand_;
  const LayoutField* itemDesc_;
  const LayoutField* locOnHand_;
};

}  // namespace orv
