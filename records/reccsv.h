// Records as CSV under a layout, the form a spreadsheet reads and writes: a header row of the
// layout's field names, then one row per record. Text cells hold the text, number cells the
// number in decimal, bytes cells hex digits. Cells with a comma, a quote or a line break are
// quoted, quotes doubled.
#pragma once
#include <istream>
#include <string>
#include <vector>

#include "records/reclayout.h"

namespace orv {

// The header row and the row of one record (as recordToJson gives it), each with its "\n".
std::string csvHeader(const Layout& layout);
std::string csvRow(const Layout& layout, const Json& record);

// Reads rows one at a time; a quoted cell may span lines. A byte-order mark before the first
// row and "\r\n" line ends are taken as a spreadsheet writes them.
class CsvReader {
 public:
  explicit CsvReader(std::istream& in) : in_(in) {}
  // The next row's cells, false at the end of the input. Throws RecError for a quote left open.
  bool next(std::vector<std::string>& cells);
  // The line on which the row last read began, counting from 1.
  int line() const { return rowLine_; }

 private:
  std::istream& in_;
  int nextLine_ = 1, rowLine_ = 0;
  bool started_ = false;
};

// Checks a header row against the layout: known field names, each at most once.
void checkCsvHeader(const Layout& layout, const std::vector<std::string>& header);
// The JSON record of one row under that header; an empty cell leaves its field out. Throws
// RecError naming the field.
Json csvRecord(const Layout& layout, const std::vector<std::string>& header,
               const std::vector<std::string>& cells);

}  // namespace orv
