// Inventory valuation as of now: each item at each location with its quantity on hand, its cost
// layers under the costing method of the installation (or its unit cost where layers are off),
// the value, and totals by item and overall. A location whose layers do not make its quantity
// on hand is flagged on its line, and what they do not cover is valued at the unit cost.
#include <algorithm>
#include <cmath>

#include "base/bytes.h"
#include "base/number_mask.h"
#include "output/report_page.h"
#include "postdata/postrec.h"
#include "reports/recfile.h"
#include "reports/report.h"

namespace orv {
namespace {

constexpr int kLocFile = 1, kLayerFile = 2;
constexpr RecField kLocItem{0, 18}, kLocLoc{18, 5}, kLocDesc{23, 30};
constexpr size_t kQtyCol = 58, kCostCol = 72, kValueCol = 88, kFlagCol = 104;
// Quantities closer than this are the same.
constexpr double kSameQty = 0.00005;

// A layer's date is kept as YYMMDD, so that key order is date order; it shows as MM/DD/YY
// after "LAYER ", in the line at col.
void placeLayerDate(std::string& line, size_t col, std::string_view yymmdd) {
  char t[14] = {'L', 'A', 'Y', 'E', 'R', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (yymmdd.find_first_not_of(' ') != std::string_view::npos) {
    const char* d = yymmdd.data();
    const char md[8] = {d[2], d[3], '/', d[4], d[5], '/', d[0], d[1]};
    std::copy(md, md + 8, t + 6);
  }
  place(line, col, std::string_view(t, sizeof t));
}

// A text field of a record, as stored, without a copy.
std::string_view fieldOf(const std::string& rec, RecField f) {
  return std::string_view(rec).substr(f.at, f.size);
}
// The item and location of a record of either file, as its key holds them.
std::string_view itemLocOf(const std::string& rec) {
  return fieldOf(rec, kItemLoc);
}

// A unit cost written over line from column col.
void placeCost(std::string& line, size_t col, double v) {
  static const NumberMask cost("-####,###.####");
  cost.put(v, line.data() + col - 1);
}

class Valuation : public Report {
 public:
  Valuation() : locs_(kLocFile), layers_(kLayerFile) {}

  Refusal open(const ReportContext& ctx, const Selection&) override {
    const std::string locPath = ctx.slotFile(2), layerPath = ctx.slotFile(3);
    if (locPath.empty())
      return {"the installation names no item-location file ([posting.SLOTNAME] 2)"};
    if (Status st = locs_.open(locPath); st != Status::Ok)
      return {cannotRead(ctx, "the item locations", locPath, statusNumber(st))};
    method_ = ctx.blk.COSTMETH;
    layered_ = method_ == "L" || method_ == "F";
    if (layered_) {
      if (layerPath.empty())
        return {"the installation names no cost-layer file ([posting.SLOTNAME] 3)"};
      if (Status st = layers_.open(layerPath); st != Status::Ok)
        return {cannotRead(ctx, "the cost layers", layerPath, statusNumber(st))};
    }
    return {};
  }

  bool run(ReportSink& out, const Progress& progress) override {
    const char* how = method_ == "L"   ? "COST LAYERS, LAST IN FIRST OUT"
                      : method_ == "F" ? "COST LAYERS, FIRST IN FIRST OUT"
                                       : "UNIT COST OF EACH LOCATION";
    out.begin("INVENTORY VALUATION", heading(),
              {"item", "description", "location", "on_hand", "layer_quantity", "unit_cost", "value",
               "flag"});
    out.line(std::string("VALUED AT ") + how);
    Status ls = layered_ ? layers_.first() : Status::EndOfFile;
    size_t done = 0;
    for (Status st = locs_.first(); st == Status::Ok && !out.failed(); st = locs_.next()) {
      if (++done % 1000 == 0 && progress) progress(done, locs_.records());
      const std::string& r = locs_.rec();
      const std::string_view itemLoc = itemLocOf(r);
      const std::string_view item = fieldOf(r, kLocItem);
      if (item != item_) startItem(out, item, fieldOf(r, kLocDesc));
      const double onHand = getF64(r, kLocOnHand), unitCost = getF64(r, kLocCost);
      double layerQty = 0, value = 0;
      // Layers of locations no longer on file are passed over.
      while (ls == Status::Ok && itemLocOf(layers_.rec()) < itemLoc) ls = layers_.next();
      for (; ls == Status::Ok && itemLocOf(layers_.rec()) == itemLoc; ls = layers_.next()) {
        const std::string& lr = layers_.rec();
        const double qty = getF64(lr, kLayerQty), cost = getF64(lr, kLayerCost);
        layerQty += qty, value += qty * cost;
        std::string& t = blank();
        placeLayerDate(t, 25, std::string_view(lr).substr(kLayerDate.at, kLayerDate.size));
        placeUnits(t, kQtyCol, qty);
        placeCost(t, kCostCol, cost);
        placeAmount(t, kValueCol, qty * cost);
        out.line(std::string_view(t).substr(0, kValueCol + 14));
      }
      // Stock the layers do not cover is what the posting would cost at the unit cost.
      if (!layered_)
        value = onHand * unitCost;
      else if (onHand - layerQty > kSameQty)
        value += (onHand - layerQty) * unitCost;
      const bool off = layered_ && std::fabs(layerQty - onHand) > kSameQty;
      std::string& t = blank();
      place(t, 3, "LOCATION "), place(t, 12, fieldOf(r, kLocLoc));
      place(t, 25, "ON HAND");
      placeUnits(t, kQtyCol, onHand);
      if (!layered_) placeCost(t, kCostCol, unitCost);
      placeAmount(t, kValueCol, value);
      if (off) place(t, kFlagCol, "*** LAYERS HOLD " + trimmed(layerQty));
      out.detail(rtrimView(t), [&] {
        return Cells{rtrim(item),
                     rtrim(fieldOf(r, kLocDesc)),
                     rtrim(fieldOf(r, kLocLoc)),
                     csvNumber(onHand, 4),
                     layered_ ? csvNumber(layerQty, 4) : "",
                     layered_ ? "" : csvNumber(unitCost, 4),
                     csvNumber(value),
                     off ? "layers do not make on hand" : ""};
      });
      itemQty_ += onHand, itemValue_ += value;
    }
    if (progress) progress(done, locs_.records());
    endItem(out);
    out.line("");
    out.line(totalLine(1, "GRAND TOTAL", "", grandQty_, grandValue_));
    return false;
  }

 private:
  // The line of 132 blanks, kept for its room.
  std::string& blank() {
    line_.resize(132);
    std::fill(line_.begin(), line_.end(), ' ');
    return line_;
  }
  static std::string trimmed(double v) {
    std::string t = UNITSOUT(12, v);
    return t.substr(t.find_first_not_of(' ') == std::string::npos ? t.size()
                                                                  : t.find_first_not_of(' '));
  }
  static std::string heading() {
    std::string h(132, ' ');
    place(h, 1, "ITEM KEY"), place(h, 20, "DESCRIPTION"), place(h, 51, "LOC");
    place(h, kQtyCol + 4, "QUANTITY"), place(h, kCostCol + 5, "UNIT COST");
    place(h, kValueCol + 10, "VALUE");
    return h;
  }
  // A total's line: label and what follows it from col, then the quantity and the value.
  std::string_view totalLine(size_t col, std::string_view label, std::string_view of, double qty,
                             double value) {
    std::string& t = blank();
    place(t, col, label), place(t, col + label.size(), of);
    placeUnits(t, kQtyCol, qty);
    placeAmount(t, kValueCol, value);
    return rtrimView(t);
  }
  void startItem(ReportSink& out, std::string_view item, std::string_view desc) {
    endItem(out);
    item_ = item;
    std::string& t = blank();
    place(t, 1, item), place(t, 20, desc);
    out.line("");
    out.line(rtrimView(t));
  }
  void endItem(ReportSink& out) {
    if (item_.empty()) return;
    out.line(totalLine(3, "TOTAL ", rtrimView(item_), itemQty_, itemValue_));
    grandQty_ += itemQty_, grandValue_ += itemValue_;
    itemQty_ = itemValue_ = 0;
    item_.clear();
  }

  RecFile locs_, layers_;
  std::string line_;
  std::string method_;
  bool layered_ = false;
  std::string item_;
  double itemQty_ = 0, itemValue_ = 0, grandQty_ = 0, grandValue_ = 0;
};

}  // namespace

std::unique_ptr<Report> makeValuation() {
  return std::make_unique<Valuation>();
}

}  // namespace orv
