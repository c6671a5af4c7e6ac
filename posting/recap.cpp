/*
 * Builds the recap's fixed 132-column lines and decides where its pages break. The free functions
 * only return text; the Recap methods send it through line() and advance LC by one for each line
 * written.
 */
#include "posting/recap.h"

#include <algorithm>

#include "base/bytes.h"
#include "postdata/postcalc.h"

namespace orv {

std::string recapHeading(const JobSegments& seg) {
  std::string h(132, ' ');
  place(h, 1, "ITEM KEY"), place(h, 20, "DESCRIPTION"), place(h, 51, "LOC");
  place(h, 62, "UNITS"), place(h, 70, "DATE"), place(h, 108, "TYPE");
  place(h, 114, "CR  ACCT"), place(h, 124, "DB ACCT");
  std::string names;
  // A negative width counts as 0, since cast to size_t it would take the whole name. An empty
  // segment still gets its separating blank: widths 3, 2, 0, 0, 0 give at most 9 characters.
  for (int s = 1; s <= 5; ++s) {
    if (s > 1) names += ' ';
    names += seg.name[s].substr(0, static_cast<size_t>(std::max(seg.width[s], 0)));
  }
  place(h, 78, names.substr(0, 25));
  return h;
}

std::string recapDetail(const IvjcTxn& t, std::string_view j) {
  std::string d(132, ' ');
  auto put = [&](size_t col, size_t w, std::string_view v) { putText(d, col - 1, w, v); };
  put(1, 18, t.item), put(20, 30, t.desc), put(51, 5, t.loc);
  put(57, 10, UNITSOUT(10, textValue(t.units)));
  put(68, 8, recapDate(t.date)), put(78, 25, j);
  put(109, 1, t.type);
  put(114, 4, getText(t.cracct, 0, 4)), put(118, 1, "-"), put(119, 4, getText(t.cracct, 4, 4));
  put(124, 4, getText(t.dbacct, 0, 4)), put(128, 1, "-"), put(129, 4, getText(t.dbacct, 4, 4));
  return d;
}

std::string notPostedLine(int status, std::string_view text) {
  std::string l(19, ' ');
  l += "*** NOT POSTED, LEFT PENDING: STATUS " + std::to_string(status);
  if (!text.empty()) l += " " + std::string(text);
  return l.substr(0, 132);
}

void Recap::RECAPLINE(const IvjcTxn& t, std::string_view j) {
  if (LC > LPP) RECAPHDR();
  line(recapDetail(t, j));
  ++LC;
}

void Recap::RECAPENTRY(const JournalEntry& e) {
  // A refused entry needs two lines, kept on one page: with LPP 60 and LC 60 a posted entry still
  // fits, a refused one starts a new page.
  if (LC + (e.posted ? 0 : 1) > LPP) RECAPHDR();
  line(e.line);
  ++LC;
  if (e.posted) return;
  // A status outside STATMSG's range prints as its number alone.
  line(notPostedLine(e.status, e.status >= 0 && e.status < kStatMsgs ? blk.STATMSG[e.status] : ""));
  ++LC;
}

}  // namespace orv
