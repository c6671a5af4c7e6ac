// Record images of the posting files, byte for byte. Offsets count from 0 (the record layouts in
// the README count positions from 1). Every field goes through the helpers of base/bytes.h.
#pragma once
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "postdata/job_levels.h"
#include "runtime/array1.h"

namespace orv {

// Pending transaction ("IVJC").
struct IvjcTxn {
  std::string item, desc, loc, units, date, job, type, cracct, dbacct;
};
constexpr size_t kIvjcLen = 106;
constexpr RecField kIvjcItem{0, 18}, kIvjcDesc{18, 30}, kIvjcLoc{48, 5}, kIvjcUnits{53, 10},
    kIvjcDate{63, 6}, kIvjcJob{69, 20}, kIvjcType{89, 1}, kIvjcCredit{90, 8}, kIvjcDebit{98, 8};
IvjcTxn readIvjc(std::string_view rec);
std::string ivjcRecord(const IvjcTxn& t);  // for fixtures and loaders

// Job-cost transaction ("JCCURTRN") and distribution line ("IVJCDIST").
constexpr size_t kJcTrnLen = 110, kDistLen = 60;
constexpr RecField kJcTrnJob{0, 20}, kJcTrnDate{20, 6}, kJcTrnType{26, 1}, kJcTrnDesc{29, 30},
    kJcTrnSource{59, 6}, kJcTrnKind{87, 1};
constexpr size_t kJcTrnUnits = 71, kJcTrnAmount = 79;
constexpr RecField kDistAccount{0, 8}, kDistDate{8, 6}, kDistRef{14, 30};
constexpr size_t kDistAmount = 44;
std::string jcTrnRecord(const IvjcTxn& t, double units, double amount, size_t reclen = kJcTrnLen);
std::string distRecord(std::string_view account, std::string_view date, std::string_view ref,
                       double amount, size_t reclen = kDistLen);

// The item and location that open the item-location, layer, history and usage records, in the
// order of their keys.
constexpr RecField kItemLoc{0, 23};

// Item-location record: unit cost and quantity on hand; everything else stays as read.
constexpr size_t kLocCost = 126, kLocOnHand = 150, kLocLen = 158;

// Cost layer.
struct Layer {
  std::string date;
  double qty = 0, cost = 0;
};
constexpr size_t kLayerLen = 45, kLayerQty = 29, kLayerCost = 37;
constexpr RecField kLayerDate{23, 6};
Layer readLayer(std::string_view rec);
std::string layerRecord(std::string_view itemLoc, const Layer& l);

// Inventory history record.
constexpr size_t kHistLen = 59;
constexpr RecField kHistItem{0, 18}, kHistLoc{18, 5}, kHistDate{23, 6}, kHistType{29, 1},
    kHistSource{30, 5};
constexpr size_t kHistUnits = 35, kHistCost = 43, kHistCost2 = 51;
std::string histRecord(std::string_view item, std::string_view loc, std::string_view date,
                       double units, double cost, size_t reclen = kHistLen);

// Item usage record: six dates, thirteen period blocks (13 = year to date), a final double.
// A period block holds quantity and cost, three single-precision figures and a double.
constexpr size_t kUsageLen = 535, kUsageDateLen = 6, kUsageFinal = 527;
constexpr size_t usageDate(int i) {
  return 23 + 6 * (i - 1);
}
constexpr size_t usagePeriod(int p) {
  return 59 + 36 * (p - 1);
}
constexpr size_t kPeriodQty = 0, kPeriodCost = 8, kPeriodFigures = 16, kPeriodDouble = 28;

// Module control record "JC": the reference option.
constexpr RecField kControlRef{19, 1};
char controlRefOption(std::string_view rec);

}  // namespace orv
