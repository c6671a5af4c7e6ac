#include "posting/recap.h"

#include <cmath>
#include <cstdlib>

#include "base/bytes.h"
#include "base/number_text.h"
#include "posting/postcalc.h"

namespace orv {
namespace {

// Moves the print position of line to column n (from 1), on a new line when it is already past.
void tab(std::string& line, std::string& done, size_t n) {
  if (n < 1) n = 1;
  if (line.size() >= n) {
    done += line + "\r\n";
    line.clear();
  }
  line.append(n - 1 - line.size(), ' ');
}

void place(std::string& line, size_t col, std::string_view text) {
  line.replace(col - 1, text.size(), text);
}

}  // namespace

std::string UNITSOUT(int w, double v) {
  bool nonneg = v >= 0;
  double a = v != 0 ? std::trunc(std::fabs(v) * 10000 + 0.5) / 10000 : 0;
  if (!nonneg && a != 0) a = -a;
  std::string t = D2S(a);
  if (nonneg && !t.empty() && t[0] == ' ') t.erase(0, 1);
  t = t.substr(0, static_cast<size_t>(w));
  return std::string(static_cast<size_t>(w) - t.size(), ' ') + t;
}

std::string recapDate(std::string_view d) {
  if (rtrim(d).empty()) return std::string(8, ' ');
  std::string s = getText(d, 0, 6);
  return s.substr(0, 2) + "/" + s.substr(2, 2) + "/" + s.substr(4, 2);
}

std::string recapHeading(const JobSegments& seg) {
  std::string h(132, ' ');
  place(h, 1, "ITEM KEY"), place(h, 20, "DESCRIPTION"), place(h, 51, "LOC");
  place(h, 62, "UNITS"), place(h, 70, "DATE"), place(h, 108, "TYPE");
  place(h, 114, "CR  ACCT"), place(h, 124, "DB ACCT");
  std::string names;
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

void Recap::line(std::string_view text) {
  std::string s(text);
  s += "\r\n";
  out(s);
}

void Recap::centred(std::string lead, std::string_view text) {
  std::string done;
  tab(lead, done, static_cast<size_t>(std::abs(132 - static_cast<int>(text.size())) / 2));
  out(done);
  line(lead + std::string(text));
}

void Recap::RECAPHDR() {
  if (!started) {
    started = true;
    PAGEN = 1;
  } else {
    PAGEEND();
  }
  if (pageStatus) pageStatus();
  std::string l1 = blk.PAGEPRE, done;
  tab(l1, done, static_cast<size_t>(std::abs(132 - static_cast<int>(title.size())) / 2));
  l1 += title;
  tab(l1, done, 125);
  std::string n = std::to_string(PAGEN);
  l1 += "PAGE " + (n.size() > 3 ? "%" + n : std::string(3 - n.size(), ' ') + n);
  out(done);
  line(l1);
  centred(today, blk.COLINE1);
  LC = 3;
  if (DEVICE != 2 && blk.HDRADDR == 1) {
    centred("", blk.COLINE2);
    centred("", blk.COLINE3);
    LC += 2;
  }
  line(heading);
  line(std::string(132, '='));
  LC += 2;
}

void Recap::RECAPLINE(const IvjcTxn& t, std::string_view j) {
  if (LC > LPP) RECAPHDR();
  line(recapDetail(t, j));
  ++LC;
}

void Recap::RECAPENTRY(const JournalEntry& e) {
  if (LC + (e.posted ? 0 : 1) > LPP) RECAPHDR();
  line(e.line);
  ++LC;
  if (e.posted) return;
  line(notPostedLine(e.status, e.status >= 0 && e.status < kStatMsgs ? blk.STATMSG[e.status] : ""));
  ++LC;
}

void Recap::PAGEEND() {
  for (int n = LC; n <= PGLEN; ++n) line("");
  ++PAGEN;
}

void Recap::RECAPEND() {
  if (DEVICE != 2) PAGEEND();
}

}  // namespace orv
