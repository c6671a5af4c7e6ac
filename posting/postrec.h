// Record images of the posting files, byte for byte. Offsets count from 0 (the record layouts in
// the README count positions from 1). Every field goes through the helpers of runtime/bytes.h.
#pragma once
#include <string>
#include <string_view>

#include "runtime/array1.h"

namespace orv {

// Pending transaction ("IVJC").
struct IvjcTxn {
  std::string item, desc, loc, units, date, job, type, cracct, dbacct;
};
constexpr size_t kIvjcLen = 106;
IvjcTxn readIvjc(std::string_view rec);
std::string ivjcRecord(const IvjcTxn& t);  // for fixtures and loaders

// Job-cost transaction ("JCCURTRN") and distribution line ("IVJCDIST").
constexpr size_t kJcTrnLen = 110, kDistLen = 60;
std::string jcTrnRecord(const IvjcTxn& t, double units, double amount, size_t reclen = kJcTrnLen);
std::string distRecord(std::string_view account, std::string_view date, std::string_view ref,
                       double amount, size_t reclen = kDistLen);

// Item-location record: unit cost and quantity on hand; everything else stays as read.
constexpr size_t kLocCost = 126, kLocOnHand = 150, kLocLen = 158;

// Cost layer.
struct Layer {
  std::string date;
  double qty = 0, cost = 0;
};
constexpr size_t kLayerLen = 45, kLayerQty = 29, kLayerCost = 37;
Layer readLayer(std::string_view rec);
std::string layerRecord(std::string_view itemLoc, const Layer& l);

// Inventory history record.
constexpr size_t kHistLen = 59;
std::string histRecord(std::string_view item, std::string_view loc, std::string_view date,
                       double units, double cost, size_t reclen = kHistLen);

// Item usage record: six dates, thirteen period blocks (13 = year to date), a final double.
constexpr size_t kUsageLen = 535;
constexpr size_t usageDate(int i) { return 23 + 6 * (i - 1); }
constexpr size_t usagePeriod(int p) { return 59 + 36 * (p - 1); }

// Module control record "JC": the reference option.
char controlRefOption(std::string_view rec);

// Job-key segments of record "R2" of "JCONE".
struct JobSegments {
  Arr1<int, 5> width{};
  Arr1<std::string, 5> name{};
};
constexpr size_t kR2Len = 162;
JobSegments readR2(std::string_view rec);
std::string r2Record(const JobSegments& s);  // for fixtures

}  // namespace orv
