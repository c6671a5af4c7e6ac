// Where composed pages go: a text file, a printer stream with the printer's codes, or a PDF.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "output/page.h"
#include "runtime/array1.h"

namespace orv::print {

// Where the bytes of a text or printer output go; false when they did not all arrive.
using ByteSink = std::function<bool(std::string_view bytes)>;

class PageWriter {
 public:
  virtual ~PageWriter() = default;
  // False when the output took not all of it; error() says why, and later pages fail too.
  virtual bool page(const Page& p) = 0;
  // Ends the output: false when it did not all arrive.
  virtual bool finish() = 0;
  const std::string& error() const { return error_; }
  // What the output could not hold as the pages ask (said once, the output whole); "" if none.
  const std::string& note() const { return note_; }

 protected:
  // Hands bytes to out while nothing has failed; when out does not take them error() becomes
  // why and every later call is false too.
  bool sendTo(const ByteSink& out, std::string_view bytes, std::string_view why) {
    if (error_.empty() && !out(bytes)) error_ = why;
    return error_.empty();
  }
  std::string error_, note_;
};

// Text: each line in UTF-8 with its trailing blanks cut, a form feed between pages where the
// form asks for a page break.
std::unique_ptr<PageWriter> textWriter(ByteSink out);

// The preview the report viewer shows page by page, with the print attributes of the text
// (output/preview_file.h).
std::unique_ptr<PageWriter> previewWriter(ByteSink out);

// The decoded printer codes, numbered as the printer-codes file keeps them: 1 start, 2 end,
// 3 page break, then initiate and terminate of each pitch and each attribute.
using CodeBytes19 = Arr1<std::string, 19>;

// A printer stream: the start code, every run of a line between the initiate and terminate
// codes of its pitch and attribute, CR LF after each line, the page-break code between pages
// where the form asks for one, the end code last. Text goes as its CP437 bytes.
std::unique_ptr<PageWriter> printerWriter(ByteSink out, CodeBytes19 codes);

// A sheet of paper and the margins the lines keep, in points (72 an inch); the right margin is
// the left one.
struct Paper {
  double width = 612, height = 792;  // Letter
  double top = 0, left = 0, bottom = 0;
  bool operator==(const Paper&) const = default;
};

// A PDF file at path, made with the shared file mode: pages of the paper, the lines from its top
// margin at 6 lines an inch and from its left margin, each run in a monospaced font at its pitch,
// bold, underlined or italic as its attribute says. Lines or columns past the margins print
// where they fall and note() says so.
std::unique_ptr<PageWriter> pdfWriter(const std::string& path, const Paper& paper = {});

// Pitch (0 pica, 1 elite, 2 compressed, 3 wide) and attribute (0 normal, 1 bold, 2 underline,
// 3 italic) of a print code; a digit outside 0-3 counts as 0.
int pitchOf(int code);
int attributeOf(int code);

}  // namespace orv::print
