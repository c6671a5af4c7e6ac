/*
 * Supplies the item description, the quantity on hand and the shortage warning for an issue
 * record, looking them up in the item and location files. The fields are located through the
 * layouts when the object is built.
 */
#include "matentry/issue_rules.h"

#include <sstream>

#include "base/bytes.h"
#include "postdata/postcalc.h"
#include "postdata/postrec.h"

namespace orv {
namespace {

// Throws when the layout or the field is missing, so the pointers kept by IssueRules are never
// null once it is built.
const LayoutField* field(Checker& c, std::string_view file, std::string_view name) {
  const Layout* l = c.layout(file);
  const LayoutField* f = l ? fieldNamed(*l, name) : nullptr;
  if (!f) throw RecError(std::string(file) + ": the layout has no field " + std::string(name));
  return f;
}

}  // namespace

IssueRules::IssueRules(Checker& checker, bool remember)
    : items_("IVITEM"),
      locations_("IVLOC"),
      remember_(remember),
      itemDesc_(field(checker, "IVITEM", "item_description")),
      locOnHand_(field(checker, "IVLOC", "on_hand")) {}

double IssueRules::units(std::string_view rec) {
  return textValue(getText(rec, kIvjcUnits));
}

// Both parts keep their trailing blanks, which makes the text usable as key 0 of the location
// file.
std::string IssueRules::itemLocation(std::string_view rec) {
  return getText(rec, kIvjcItem) + getText(rec, kIvjcLoc);
}

std::string IssueRules::itemDescription(std::string_view item) {
  std::string rec;
  if (items_.find(0, getText(item, 0, kIvjcItem.size), rec) != Status::Ok) return "";
  return getText(rec, static_cast<size_t>(itemDesc_->offset), static_cast<size_t>(itemDesc_->size));
}

void IssueRules::fillDescription(std::string& rec) {
  if (!rtrim(getText(rec, kIvjcDesc)).empty()) return;
  putText(rec, kIvjcDesc, itemDescription(getText(rec, kIvjcItem)));
}

std::optional<double> IssueRules::onHand(std::string_view rec) {
  const std::string key = itemLocation(rec);
  // A remembered nullopt counts as an answer too, so a location not on file is searched for once.
  if (auto it = onHand_.find(key); remember_ && it != onHand_.end()) return it->second;
  std::string loc;
  std::optional<double> have;
  if (locations_.find(0, key, loc) == Status::Ok)
    have = getF64(loc, static_cast<size_t>(locOnHand_->offset));
  if (remember_) onHand_[key] = have;
  return have;
}

std::optional<Problem> IssueRules::shortOnHand(std::string_view rec, double before) {
  const double u = units(rec);
  std::optional<double> have = onHand(rec);
  // Unknown locations, returns and zero units give no warning. With 10 on hand and 6 taken before,
  // 4 more units pass and 5 warn that only 4 are left.
  if (!have || u <= 0 || before + u <= *have) return std::nullopt;
  std::ostringstream w;
  w << "more than the " << (*have - before) << " on hand at " << rtrim(getText(rec, kIvjcItem))
    << "/" << rtrim(getText(rec, kIvjcLoc)) << "; the posting takes them all the same";
  return Problem{"units", w.str()};
}

}  // namespace orv
