// Where a report's lines go: the product's 132-column pages (a text file, the screen file, a
// printer), the same pages as a PDF file, or CSV rows of its detail lines. A report writes its
// lines once and never learns which.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "postdata/postblock.h"

namespace orv {

// The cells of a CSV row, made only when a CSV file is written.
using Cells = std::vector<std::string>;
using CellsOf = std::function<Cells()>;

// Takes bytes of the output; false when they did not all arrive.
using Bytes = std::function<bool(std::string_view bytes)>;

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // The column heads of the pages and the names of the CSV columns; before the first line.
  virtual void begin(std::string_view title, std::string_view heading,
                     const std::vector<std::string>& columns) = 0;
  // A line of the pages only: a group's heading, a subtotal, a flag.
  virtual void line(std::string_view text) = 0;
  // A detail line: on the pages as text, in CSV as its cells.
  virtual void detail(std::string_view text, const CellsOf& cells) = 0;
  // Ends the report; false when the output failed (error() says how).
  virtual bool finish() = 0;
  // Stops the report where it could not go on (a temporary file that failed): why is told as
  // the output's failure.
  void fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
  }
  // True once a write has failed: the report stops there.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// Pages of DEVICE (2 screen file, other paper), LPP lines of report on pages of PGLEN lines,
// with today's date and time on the header's second line.
struct PageShape {
  int DEVICE = 3, LPP = 61, PGLEN = 66;
  std::string today;
};
std::unique_ptr<ReportSink> pageSink(const PostBlock& blk, const PageShape& shape, Bytes out);
// The pages of a disk file as a PDF file at a host path, as the printed forms are written.
std::unique_ptr<ReportSink> pdfSink(const PostBlock& blk, const PageShape& shape,
                                    const std::string& path);
// One CSV row per detail line after a header row.
std::unique_ptr<ReportSink> csvSink(Bytes out);

// A CSV cell: quoted when it holds a comma, a quote or a line end; trailing blanks cut.
std::string csvCell(std::string_view text);
// A number for CSV: plain digits, a point and up to six decimals, no thousands separators.
std::string csvNumber(double v, int decimals = 2);

}  // namespace orv
