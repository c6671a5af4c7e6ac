#include "posting/postrec.h"

#include "runtime/bytes.h"

namespace orv {

namespace {

std::string get(std::string_view r, RecField f) {
  return getText(r, f.at, f.size);
}
void put(std::string& r, RecField f, std::string_view v) {
  putText(r, f.at, f.size, v);
}

}  // namespace

IvjcTxn readIvjc(std::string_view r) {
  return {get(r, kIvjcItem),  get(r, kIvjcDesc),   get(r, kIvjcLoc),
          get(r, kIvjcUnits), get(r, kIvjcDate),   get(r, kIvjcJob),
          get(r, kIvjcType),  get(r, kIvjcCredit), get(r, kIvjcDebit)};
}

std::string ivjcRecord(const IvjcTxn& t) {
  std::string r(kIvjcLen, ' ');
  put(r, kIvjcItem, t.item), put(r, kIvjcDesc, t.desc), put(r, kIvjcLoc, t.loc);
  put(r, kIvjcUnits, t.units), put(r, kIvjcDate, t.date), put(r, kIvjcJob, t.job);
  put(r, kIvjcType, t.type), put(r, kIvjcCredit, t.cracct), put(r, kIvjcDebit, t.dbacct);
  return r;
}

std::string jcTrnRecord(const IvjcTxn& t, double units, double amount, size_t reclen) {
  std::string r(reclen, ' ');
  put(r, kJcTrnJob, t.job), put(r, kJcTrnDate, t.date), put(r, kJcTrnType, t.type);
  put(r, kJcTrnDesc, t.desc), put(r, kJcTrnSource, "IVTRNS");
  putF64(r, kJcTrnUnits, units), putF64(r, kJcTrnAmount, amount);
  put(r, kJcTrnKind, "7");
  return r;
}

std::string distRecord(std::string_view account, std::string_view date, std::string_view ref,
                       double amount, size_t reclen) {
  std::string r(reclen, ' ');
  put(r, kDistAccount, account), put(r, kDistDate, date), put(r, kDistRef, ref);
  putF64(r, kDistAmount, amount);
  return r;
}

Layer readLayer(std::string_view r) {
  return {get(r, kLayerDate), getF64(r, kLayerQty), getF64(r, kLayerCost)};
}

std::string layerRecord(std::string_view itemLoc, const Layer& l) {
  std::string r(kLayerLen, ' ');
  put(r, kItemLoc, itemLoc), put(r, kLayerDate, l.date);
  putF64(r, kLayerQty, l.qty), putF64(r, kLayerCost, l.cost);
  return r;
}

std::string histRecord(std::string_view item, std::string_view loc, std::string_view date,
                       double units, double cost, size_t reclen) {
  std::string r(reclen, ' ');
  put(r, kHistItem, item), put(r, kHistLoc, loc), put(r, kHistDate, date);
  put(r, kHistType, "S"), put(r, kHistSource, "JCTRN");
  putF64(r, kHistUnits, units), putF64(r, kHistCost, cost), putF64(r, kHistCost2, cost);
  return r;
}

char controlRefOption(std::string_view r) {
  return get(r, kControlRef)[0];
}

JobSegments readR2(std::string_view r) {
  JobSegments s;
  for (int i = 1; i <= 5; ++i) {
    s.width[i] = getI16(r, r2Width(i));
    s.name[i] = getText(r, r2Name(i), kR2NameLen);
  }
  return s;
}

std::string r2Record(const JobSegments& s) {
  std::string r(kR2Len, ' ');
  putText(r, 0, 2, "R2");
  for (int i = 1; i <= 5; ++i) {
    putI16(r, r2Width(i), static_cast<int16_t>(s.width[i]));
    putText(r, r2Name(i), kR2NameLen, s.name[i]);
  }
  return r;
}

}  // namespace orv
