// The session recap: a 132-column report with one line per posted transaction, written in pages
// to the output channel that PINIT opened. Lines end in CR LF, as the product's reports do.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "posting/journal.h"
#include "posting/postblock.h"
#include "posting/postrec.h"

namespace orv {

// The units text: |v| rounded to four decimals, cut to w characters, right-justified.
std::string UNITSOUT(int w, double v);
// MM/DD/YY from an MMDDYY text; 8 blanks for a blank date.
std::string recapDate(std::string_view mmddyy);
// The heading line with the job-key segment names from column 78.
std::string recapHeading(const JobSegments& seg);
// The detail line of a transaction with its formatted job key j.
std::string recapDetail(const IvjcTxn& t, std::string_view j);
// The line under a refused transaction's detail line.
std::string notPostedLine(int status, std::string_view statusText);

constexpr const char* kRecapTitle = "INVENTORY TO JOB COST POSTING SESSION RECAP";

struct Recap {
  Recap(const PostBlock& b, std::function<void(std::string_view)> o, std::function<void()> status,
        std::string date)
      : blk(b), out(std::move(o)), pageStatus(std::move(status)), today(std::move(date)) {}

  const PostBlock& blk;
  std::function<void(std::string_view)> out;  // the output channel
  std::function<void()> pageStatus;           // the screen status when a page starts
  std::string today;                          // header line 2: the run's date, MM/DD/YY
  std::string title = kRecapTitle;
  std::string heading;
  int DEVICE = 0, LPP = 0, PGLEN = 0;
  bool started = false;
  int PAGEN = 0, LC = 1;

  void RECAPHDR();
  // A new page first when this line would pass LPP.
  void RECAPLINE(const IvjcTxn& t, std::string_view j);
  // The line of a journal entry; a refused transaction gets a second line saying why.
  void RECAPENTRY(const JournalEntry& e);
  void PAGEEND();
  void RECAPEND();

 private:
  void line(std::string_view text);
  void centred(std::string lead, std::string_view text);
};

}  // namespace orv
