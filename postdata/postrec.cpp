/*
 * Turns the posting's values into fixed-length record images and back, using the offsets declared
 * with the record types. Each writer starts from a record full of blanks and puts its fields in
 * place, so bytes that belong to no field stay blank. The functions share no state and touch no
 * file.
 */
#include "postdata/postrec.h"

#include "base/bytes.h"

namespace orv {

IvjcTxn readIvjc(std::string_view r) {
  // The order here must follow the members of IvjcTxn, since the values are matched by position;
  // all are strings, so a swap would still compile.
  return {getText(r, kIvjcItem),  getText(r, kIvjcDesc),   getText(r, kIvjcLoc),
          getText(r, kIvjcUnits), getText(r, kIvjcDate),   getText(r, kIvjcJob),
          getText(r, kIvjcType),  getText(r, kIvjcCredit), getText(r, kIvjcDebit)};
}

std::string ivjcRecord(const IvjcTxn& t) {
  std::string r(kIvjcLen, ' ');
  putText(r, kIvjcItem, t.item), putText(r, kIvjcDesc, t.desc), putText(r, kIvjcLoc, t.loc);
  putText(r, kIvjcUnits, t.units), putText(r, kIvjcDate, t.date), putText(r, kIvjcJob, t.job);
  putText(r, kIvjcType, t.type), putText(r, kIvjcCredit, t.cracct),
      putText(r, kIvjcDebit, t.dbacct);
  return r;
}

// The units come in as a number of their own, because t.units is only the text of the pending
// record. Offsets 27 to 28 and 65 to 70 belong to no field and stay blank.
std::string jcTrnRecord(const IvjcTxn& t, double units, double amount, size_t reclen) {
  std::string r(reclen, ' ');
  putText(r, kJcTrnJob, t.job), putText(r, kJcTrnDate, t.date), putText(r, kJcTrnType, t.type);
  putText(r, kJcTrnDesc, t.desc), putText(r, kJcTrnSource, "IVTRNS");
  putF64(r, kJcTrnUnits, units), putF64(r, kJcTrnAmount, amount);
  putText(r, kJcTrnKind, "7");
  return r;
}

std::string distRecord(std::string_view account, std::string_view date, std::string_view ref,
                       double amount, size_t reclen) {
  std::string r(reclen, ' ');
  putText(r, kDistAccount, account), putText(r, kDistDate, date), putText(r, kDistRef, ref);
  putF64(r, kDistAmount, amount);
  return r;
}

// The item and location are not part of a Layer, so layerRecord() needs them passed in again to
// build the full record.
Layer readLayer(std::string_view r) {
  return {getText(r, kLayerDate), getF64(r, kLayerQty), getF64(r, kLayerCost)};
}

std::string layerRecord(std::string_view itemLoc, const Layer& l) {
  std::string r(kLayerLen, ' ');
  putText(r, kItemLoc, itemLoc), putText(r, kLayerDate, l.date);
  putF64(r, kLayerQty, l.qty), putF64(r, kLayerCost, l.cost);
  return r;
}

std::string histRecord(std::string_view item, std::string_view loc, std::string_view date,
                       double units, double cost, size_t reclen) {
  std::string r(reclen, ' ');
  putText(r, kHistItem, item), putText(r, kHistLoc, loc), putText(r, kHistDate, date);
  putText(r, kHistType, "S"), putText(r, kHistSource, "JCTRN");
  // The same cost goes into both cost fields.
  putF64(r, kHistUnits, units), putF64(r, kHistCost, cost), putF64(r, kHistCost2, cost);
  return r;
}

char controlRefOption(std::string_view r) {
  return getText(r, kControlRef)[0];
}

}  // namespace orv
