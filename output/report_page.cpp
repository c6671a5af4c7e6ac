/*
 * Lays out report pages padded to a set length and passes them on a line at a time. RECAPHDR opens
 * a page, first closing the one before through PAGEEND, and RECAPEND closes the last. They share
 * LC, the number of the next line to write; code that writes body lines must advance it, or the
 * padding comes out wrong.
 */
#include "output/report_page.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/bytes.h"
#include "base/number_text.h"

namespace orv {
namespace {

// Moves the print position of line to column n (from 1), on a new line when it is already past.
void tab(std::string& line, std::string& done, size_t n) {
  if (n < 1) n = 1;
  // A line of n - 1 characters ends just before column n and stays; a longer one moves to done,
  // which the caller must send first.
  if (line.size() >= n) {
    done += line + "\r\n";
    line.clear();
  }
  line.append(n - 1 - line.size(), ' ');
}

}  // namespace

void place(std::string& line, size_t col, std::string_view text) {
  // Within the line the text is only copied over; past its end the line grows.
  if (col >= 1 && col - 1 + text.size() <= line.size())
    std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(col - 1));
  else
    line.replace(col - 1, text.size(), text);
}

std::string UNITSOUT(int w, double v) {
  std::string out(static_cast<size_t>(w), ' ');
  UNITSOUT(w, v, out.data());
  return out;
}

void UNITSOUT(int w, double v, char* out) {
  bool nonneg = v >= 0;
  // 1.23456 becomes 12346 / 10000 = 1.2346. A tiny negative value rounds to 0 and stays plain
  // zero, not minus zero.
  double a = v != 0 ? std::trunc(std::fabs(v) * 10000 + 0.5) / 10000 : 0;
  if (!nonneg && a != 0) a = -a;
  char d[kD2SRoom];
  std::string_view t(d, D2S(a, d));
  if (nonneg && !t.empty() && t[0] == ' ') t.remove_prefix(1);
  // Text wider than w loses its right end, not its left.
  t = t.substr(0, static_cast<size_t>(w));
  std::fill(out, out + w - static_cast<std::ptrdiff_t>(t.size()), ' ');
  std::copy(t.begin(), t.end(), out + w - static_cast<std::ptrdiff_t>(t.size()));
}

std::string recapDate(std::string_view d) {
  if (rtrim(d).empty()) return std::string(8, ' ');
  std::string s = getText(d, 0, 6);
  return s.substr(0, 2) + "/" + s.substr(2, 2) + "/" + s.substr(4, 2);
}

void ReportPage::line(std::string_view text) {
  buf_.assign(text);
  buf_ += "\r\n";
  out(buf_);
}

void ReportPage::centred(std::string lead, std::string_view text) {
  std::string done;
  // A text of 20 characters starts in column 56; abs keeps the column from going negative when the
  // text is longer than 132.
  tab(lead, done, static_cast<size_t>(std::abs(132 - static_cast<int>(text.size())) / 2));
  out(done);
  line(lead + std::string(text));
}

void ReportPage::RECAPHDR() {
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
  // The number fills three places, and a longer one is marked: page 1000 prints as "%1000".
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

void ReportPage::PAGEEND() {
  // With LC 60 and PGLEN 66 this writes seven blank lines; with LC past PGLEN it writes none.
  for (int n = LC; n <= PGLEN; ++n) line("");
  ++PAGEN;
}

void ReportPage::RECAPEND() {
  if (DEVICE != 2) PAGEEND();
}

}  // namespace orv
