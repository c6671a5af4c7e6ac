// What the posting would charge for each pending transaction: the unit cost under the
// installation's costing method (cost layers taken lifo or fifo, or the location's unit cost),
// in the order the posting takes the transactions, with layers used up by the ones before.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "postdata/postrec.h"
#include "records/checker.h"

namespace orv {

struct Priced {
  IvjcTxn txn;
  double units = 0, unitCost = 0, extension = 0;  // extension rounded to cents
  std::vector<Problem> problems;                  // the checks it fails
};

// Prices transactions one after another, as the posting would post them in this order.
class Pricer {
 public:
  // method: "L" lifo layers, "F" fifo layers, anything else the location's unit cost.
  explicit Pricer(std::string method) : method_(std::move(method)) {}
  // The cost of t; the layers it takes are gone for the next. A location not on file costs 0.
  Priced price(const IvjcTxn& t);

 private:
  struct Location {
    bool onFile = false;
    double unitCost = 0;
    std::vector<Layer> layers;  // in key (date) order
  };
  Location& location(const std::string& itemLoc);
  std::string method_;
  std::map<std::string, Location> locations_;
  std::unique_ptr<RecordFile> loc_, layer_;
};

// Every pending transaction of "IVJC" in the posting's order, priced, with its problems.
std::vector<Priced> pricePending(Checker& checker, const std::string& method);

}  // namespace orv
