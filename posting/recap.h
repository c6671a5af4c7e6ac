// The session recap: a 132-column report with one line per posted transaction, written in pages
// to the output channel that PINIT opened. Lines end in CR LF, as the product's reports do.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "output/report_page.h"
#include "postdata/postblock.h"
#include "postdata/postrec.h"
#include "posting/journal.h"

namespace orv {

// The heading line with the job-key segment names from column 78.
std::string recapHeading(const JobSegments& seg);
// The detail line of a transaction with its formatted job key j.
std::string recapDetail(const IvjcTxn& t, std::string_view j);
// The line under a refused transaction's detail line.
std::string notPostedLine(int status, std::string_view statusText);

constexpr const char* kRecapTitle = "INVENTORY TO JOB COST POSTING SESSION RECAP";

// The recap's pages: the product's report page with the recap's title and a line per
// transaction.
struct Recap : ReportPage {
  Recap(const PostBlock& b, std::function<void(std::string_view)> o, std::function<void()> status,
        std::string date)
      : ReportPage(b, std::move(o), std::move(status), std::move(date)) {
    title = kRecapTitle;
  }

  // A new page first when this line would pass LPP.
  void RECAPLINE(const IvjcTxn& t, std::string_view j);
  // The line of a journal entry; a refused transaction gets a second line saying why.
  void RECAPENTRY(const JournalEntry& e);
};

}  // namespace orv
