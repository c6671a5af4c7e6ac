// The posting arithmetic: rounding to cents, the units of a transaction, the formatted job key,
// layer costing and the usage statistics. No file access here; the run feeds these routines.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "postdata/postrec.h"

namespace orv {

// Rounds to cents, halves away from zero.
double RND2(double x);

// The numeric value of a text: leading blanks skipped, reading stops at the first character that
// cannot continue a number; no number gives 0.
double textValue(std::string_view text);

// A width of 0 among segments 2..4 clears the widths after it up to segment 4.
void applyWidthRule(Arr1<int, 5>& width);

// The job key as 25 characters: each segment's characters, one blank after each segment.
std::string fmtJobKey(std::string_view job, const Arr1<int, 5>& width);

// The cost layers of one item at one location, as the posting run reaches them.
class LayerFile {
 public:
  virtual ~LayerFile() = default;
  // The last layer in key order (lifo) or the first; nullopt when the item has none.
  virtual std::optional<Layer> find(bool lifo) = 0;
  // The layer last found: used up, or rewritten with a new quantity.
  virtual void remove() = 0;
  virtual void rewrite(double qty) = 0;
};

// Takes q units out of the layers, the rest at unitCost when they run out; one history(units,
// cost) per layer touched and for the rest. Returns the cost amount, not rounded.
double costLayers(bool lifo, double q, double unitCost, LayerFile& layers,
                  const std::function<void(double units, double cost)>& history);

// The usage record after a transaction of q units costing amt on date (MMDDYY): rec is the
// record found, or nullopt for a new one, which starts from itemLoc and zeros.
std::string usageRecord(const std::optional<std::string>& rec, std::string_view itemLoc,
                        std::string_view date, double q, double amt, size_t reclen = kUsageLen);

}  // namespace orv
