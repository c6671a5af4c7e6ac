// One PDF file an invoice, for mailing each to its customer: a page writer that starts a new
// file in a directory as each invoice starts, named by the invoice number and the customer.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "output/writer.h"

namespace orv::print {

class PdfDirWriter : public PageWriter {
 public:
  explicit PdfDirWriter(const Paper& paper) : paper_(paper) {}
  // Ends the file being written and starts the one at path; false when either fails (error()
  // says why, and later pages fail too).
  bool start(const std::string& path);
  bool page(const Page& p) override;
  bool finish() override;
  // The file being written, for removing it when the run fails.
  const std::string& current() const { return path_; }

 private:
  bool end();
  Paper paper_;
  std::unique_ptr<PageWriter> pdf_;
  std::string path_;
};

// The file name of an invoice's PDF: "1001-C100.pdf" (number, customer); a character other than
// a letter, digit, "-", "_" or "." becomes "_", so that no name leaves the directory.
std::string invoicePdfName(std::string_view number, std::string_view customer);

}  // namespace orv::print
