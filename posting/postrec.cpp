/*
 * Converts between the posting's structs and fixed-length record images. Writers start from a
 * record full of blanks, so bytes that no field covers stay spaces. Readers and writers repeat the
 * same offsets, and a field moved in one must be moved in the other. Quantities and amounts are
 * stored as binary doubles, not as text.
 */
#include "posting/postrec.h"

#include "runtime/bytes.h"

namespace orv {

IvjcTxn readIvjc(std::string_view r) {
  // The values fill IvjcTxn by position, so their order must match its declaration. The nine
  // fields follow one another without gaps and end at 106, the record length.
  return {getText(r, 0, 18),  getText(r, 18, 30), getText(r, 48, 5),
          getText(r, 53, 10), getText(r, 63, 6),  getText(r, 69, 20),
          getText(r, 89, 1),  getText(r, 90, 8),  getText(r, 98, 8)};
}

std::string ivjcRecord(const IvjcTxn& t) {
  std::string r(kIvjcLen, ' ');
  putText(r, 0, 18, t.item), putText(r, 18, 30, t.desc), putText(r, 48, 5, t.loc);
  putText(r, 53, 10, t.units), putText(r, 63, 6, t.date), putText(r, 69, 20, t.job);
  putText(r, 89, 1, t.type), putText(r, 90, 8, t.cracct), putText(r, 98, 8, t.dbacct);
  return r;
}

std::string jcTrnRecord(const IvjcTxn& t, double units, double amount, size_t reclen) {
  // Callers pass the length the open file reported; the last field sits at byte 87, so at least 88
  // bytes are needed.
  std::string r(reclen, ' ');
  putText(r, 0, 20, t.job), putText(r, 20, 6, t.date), putText(r, 26, 1, t.type);
  putText(r, 29, 30, t.desc), putText(r, 59, 6, "IVTRNS");
  putF64(r, 71, units), putF64(r, 79, amount);
  putText(r, 87, 1, "7");
  return r;
}

std::string distRecord(std::string_view account, std::string_view date, std::string_view ref,
                       double amount, size_t reclen) {
  std::string r(reclen, ' ');
  putText(r, 0, 8, account), putText(r, 8, 6, date), putText(r, 14, 30, ref);
  // The sign tells the two sides apart: postOne writes the credit account with the amount and the
  // debit account with its negative.
  putF64(r, 44, amount);
  return r;
}

Layer readLayer(std::string_view r) {
  // The date follows the 23-byte key of item (18) and location (5).
  return {getText(r, 23, 6), getF64(r, kLayerQty), getF64(r, kLayerCost)};
}

std::string layerRecord(std::string_view itemLoc, const Layer& l) {
  std::string r(kLayerLen, ' ');
  putText(r, 0, 23, itemLoc), putText(r, 23, 6, l.date);
  putF64(r, kLayerQty, l.qty), putF64(r, kLayerCost, l.cost);
  return r;
}

std::string histRecord(std::string_view item, std::string_view loc, std::string_view date,
                       double units, double cost, size_t reclen) {
  std::string r(reclen, ' ');
  putText(r, 0, 18, item), putText(r, 18, 5, loc), putText(r, 23, 6, date);
  // The cost goes in twice, at 43 and at 51.
  putText(r, 29, 1, "S"), putText(r, 30, 5, "JCTRN");
  putF64(r, 35, units), putF64(r, 43, cost), putF64(r, 51, cost);
  return r;
}

char controlRefOption(std::string_view r) {
  // The posting compares this byte with 'I' to use the item as the reference; with other values it
  // uses the job key.
  return getText(r, 19, 1)[0];
}

JobSegments readR2(std::string_view r) {
  JobSegments s;
  for (int i = 1; i <= 5; ++i) {
    // Each segment takes 32 bytes after the "R2" key: segment 3 starts at 66, with its width in
    // two bytes and its name at 68.
    size_t at = 2 + 32 * (i - 1);
    s.width[i] = getI16(r, at);
    s.name[i] = getText(r, at + 2, 10);
  }
  return s;
}

std::string r2Record(const JobSegments& s) {
  // Mirrors readR2; the 20 bytes left in each segment stay blank.
  std::string r(kR2Len, ' ');
  putText(r, 0, 2, "R2");
  for (int i = 1; i <= 5; ++i) {
    size_t at = 2 + 32 * (i - 1);
    putI16(r, at, s.width[i]);
    putText(r, at + 2, 10, s.name[i]);
  }
  return r;
}

}  // namespace orv
