/*
 * Writes pages as plain UTF-8 text without pitch or attributes, and holds the two functions that
 * split a print code for the page writers. After a failed send nothing more goes out and finish
 * returns false.
 */
#include "base/cp437.h"
#include "output/writer.h"

namespace orv::print {
namespace {

class TextWriter : public PageWriter {
 public:
  explicit TextWriter(ByteSink out) : out_(std::move(out)) {}
  bool page(const Page& p) override {
    buf_.clear();
    if (breakBefore_) buf_ += '\f';
    for (const Line& l : p.lines) {
      appendUtf8(buf_, l.text);
      buf_ += '\n';
    }
    // The form feed waits for the next page, so none trails the last one.
    breakBefore_ = p.breakAfter;
    return send(buf_);
  }
  bool finish() override { return ok_; }

 private:
  bool send(const std::string& b) {
    if (ok_ && !out_(b)) {
      ok_ = false;
      error_ = "the output did not take all of it";
    }
    return ok_;
  }
  ByteSink out_;
  std::string buf_;  // one page's bytes, its room kept from page to page
  bool breakBefore_ = false, ok_ = true;
};

}  // namespace

std::unique_ptr<PageWriter> textWriter(ByteSink out) {
  return std::make_unique<TextWriter>(std::move(out));
}

int pitchOf(int code) {
  // Code 32 gives pitch 2 here and attribute 3 below; a digit above 3 counts as 0, which keeps
  // lookups by pitch within four entries.
  const int d = std::abs(code) % 10;
  return d <= 3 ? d : 0;
}

int attributeOf(int code) {
  const int d = std::abs(code) / 10 % 10;
  return d <= 3 ? d : 0;
}

}  // namespace orv::print
