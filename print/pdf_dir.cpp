/*
 * Splits one run into separate PDF files by passing pages to an inner writer that is replaced at
 * each start. An error text left in error_ fails each later start and page.
 */
#include "print/pdf_dir.h"

#include <cctype>

namespace orv::print {

bool PdfDirWriter::end() {
  if (!pdf_) return error_.empty();
  const bool ok = pdf_->finish();
  if (!ok && error_.empty()) error_ = pdf_->error();
  if (note_.empty()) note_ = pdf_->note();
  pdf_.reset();
  return ok;
}

bool PdfDirWriter::start(const std::string& path) {
  if (!end()) return false;
  path_ = path;
  pdf_ = pdfWriter(path, paper_);
  if (!pdf_->error().empty()) error_ = pdf_->error();
  return error_.empty();
}

bool PdfDirWriter::page(const Page& p) {
  if (!error_.empty() || !pdf_) return false;
  if (pdf_->page(p)) return true;
  error_ = pdf_->error();
  return false;
}

bool PdfDirWriter::finish() {
  const bool ok = end();
  // The path is kept on failure, so current() still names the file to remove.
  if (ok) path_.clear();
  return ok;
}

std::string invoicePdfName(std::string_view number, std::string_view customer) {
  std::string name(number);
  if (!customer.empty()) name += "-" + std::string(customer);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '_';
  // A leading dot would hide the file on Unix; two empty arguments give "_.pdf".
  if (name.empty() || name[0] == '.') name.insert(0, "_");
  return name + ".pdf";
}

}  // namespace orv::print
