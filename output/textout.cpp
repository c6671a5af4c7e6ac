#include "base/cp437.h"
#include "output/writer.h"

namespace orv::print {
namespace {

class TextWriter : public PageWriter {
 public:
  TextWriter(ByteSink out, bool utf8) : out_(std::move(out)), utf8_(utf8) {}
  bool page(const Page& p) override {
    std::string buf;
    if (breakBefore_) buf += '\f';
    for (const Line& l : p.lines) {
      buf += utf8_ ? toUtf8(l.text) : l.text;
      buf += '\n';
    }
    breakBefore_ = utf8_ && p.breakAfter;
    return send(buf);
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
  bool utf8_;
  bool breakBefore_ = false, ok_ = true;
};

}  // namespace

std::unique_ptr<PageWriter> textWriter(ByteSink out) {
  return std::make_unique<TextWriter>(std::move(out), true);
}

int pitchOf(int code) {
  const int d = std::abs(code) % 10;
  return d <= 3 ? d : 0;
}

int attributeOf(int code) {
  const int d = std::abs(code) / 10 % 10;
  return d <= 3 ? d : 0;
}

}  // namespace orv::print
