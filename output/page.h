// A composed page: lines of CP437 text, each cut into runs of one print code. What the page
// writers take, whoever laid the page out.
#pragma once
#include <string>
#include <vector>

namespace orv::print {

struct Run {
  int length = 0;  // characters of the line's text
  int code = 0;    // print code: attribute x 10 + pitch
};

struct Line {
  std::string text;       // CP437, no trailing blanks
  std::vector<Run> runs;  // cover text from its first character
};

struct Page {
  std::vector<Line> lines;
  bool breakAfter = false;  // the form asks for a page break after the footer
};

}  // namespace orv::print
