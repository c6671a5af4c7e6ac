/*
 * Prices the transactions of IVJC in the order of its key 0 against costs and layers held in
 * memory. The Pricer's cache is the state they share: layers one transaction uses up are missing
 * for the next at the same location, while the layer file itself is only read. One Pricer
 * therefore has to serve the whole pass.
 */
#include "matentry/pricing.h"

#include <memory>

#include "base/bytes.h"
#include "postdata/postcalc.h"

namespace orv {
namespace {

// A location's layers in memory, taken as the posting takes them from the file.
class HeldLayers : public LayerFile {
 public:
  explicit HeldLayers(std::vector<Layer>& layers) : layers_(layers) {}
  // Sets at_, which remove() and rewrite() act on, so a find has to come before either.
  std::optional<Layer> find(bool lifo) override {
    if (layers_.empty()) return std::nullopt;
    at_ = lifo ? layers_.size() - 1 : 0;
    return layers_[at_];
  }
  void remove() override { layers_.erase(layers_.begin() + static_cast<long>(at_)); }
  void rewrite(double qty) override { layers_[at_].qty = qty; }

 private:
  std::vector<Layer>& layers_;
  size_t at_ = 0;
};

}  // namespace

// Each location is read once, an unknown one included; the returned reference stays good because a
// map does not move its entries.
Pricer::Location& Pricer::location(const std::string& itemLoc) {
  auto it = locations_.find(itemLoc);
  if (it != locations_.end()) return it->second;
  if (!loc_) loc_ = std::make_unique<RecordFile>("IVLOC");
  if (!layer_) layer_ = std::make_unique<RecordFile>("IVLAYER");
  Location l;
  std::string rec;
  if (loc_->find(0, itemLoc, rec) == Status::Ok) {
    l.onFile = true;
    l.unitCost = getF64(rec, kLocCost);
    std::string key = itemLoc + std::string(6, '\0');
    for (Status st = layer_->read(Op::GetGreaterOrEqual, 0, key, rec);
         st == Status::Ok && rec.compare(0, itemLoc.size(), itemLoc) == 0;
         st = layer_->read(Op::GetNext, 0, key, rec))
      l.layers.push_back(readLayer(rec));
  }
  return locations_.emplace(itemLoc, std::move(l)).first->second;
}

Priced Pricer::price(const IvjcTxn& t) {
  Priced p;
  p.txn = t;
  p.units = textValue(t.units);
  Location& l = location(getText(t.item, 0, 18) + getText(t.loc, 0, 5));
  if (!l.onFile) return p;
  double amt = 0;
  if (method_ == "L" || method_ == "F") {
    HeldLayers layers(l.layers);
    amt = costLayers(method_ == "L", p.units, l.unitCost, layers, [](double, double) {});
  } else {
    amt = l.unitCost * p.units;
  }
  // The average over the layers taken: an amount of 25.00 for 10 units gives 2.50. Zero units
  // would divide by zero, so the location's cost stands in.
  p.unitCost = p.units != 0 ? amt / p.units : l.unitCost;
  p.extension = RND2(amt);
  return p;
}

std::vector<Priced> pricePending(Checker& checker, const std::string& method) {
  std::vector<Priced> out;
  RecordFile ivjc("IVJC");
  needOpen(ivjc);
  Pricer pricer(method);
  std::string key, rec;
  for (Status st = ivjc.read(Op::GetFirst, 0, key, rec); st == Status::Ok;
       st = ivjc.read(Op::GetNext, 0, key, rec)) {
    Priced p = pricer.price(readIvjc(rec));
    // The checks do not affect pricing: a transaction that fails one has already taken its layers.
    p.problems = checker.check("IVJC", rec);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace orv
