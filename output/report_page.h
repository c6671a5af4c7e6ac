// The product's 132-column report page: title line with the page number, the run's date with
// the company name, the address lines on paper, the column heads and a rule of "=", lines
// ending in CR LF, pages padded to their length. The recap and every report write through it.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "postdata/postblock.h"

namespace orv {

// Writes text over line from column col (from 1); the line must be long enough.
void place(std::string& line, size_t col, std::string_view text);
// The units text: |v| rounded to four decimals, cut to w characters, right-justified.
std::string UNITSOUT(int w, double v);
// The same written over out[0, w).
void UNITSOUT(int w, double v, char* out);
// MM/DD/YY from an MMDDYY text; 8 blanks for a blank date.
std::string recapDate(std::string_view mmddyy);

struct ReportPage {
  ReportPage(const PostBlock& b, std::function<void(std::string_view)> o,
             std::function<void()> status, std::string date)
      : blk(b), out(std::move(o)), pageStatus(std::move(status)), today(std::move(date)) {}

  const PostBlock& blk;
  std::function<void(std::string_view)> out;  // the output channel
  std::function<void()> pageStatus;           // the screen status when a page starts
  std::string today;                          // header line 2: the run's date, MM/DD/YY
  std::string title;
  std::string heading;
  int DEVICE = 0, LPP = 0, PGLEN = 0;
  bool started = false;
  int PAGEN = 0, LC = 1;

  // Ends the page before, if any, and writes the next one's header lines.
  void RECAPHDR();
  void PAGEEND();
  // The last page padded to its length, except on the screen file.
  void RECAPEND();

 protected:
  void line(std::string_view text);

 private:
  void centred(std::string lead, std::string_view text);
  std::string buf_;  // the line being written, kept for its room
};

}  // namespace orv
