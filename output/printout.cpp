/*
 * Turns composed pages into a printer's byte stream by wrapping each run of text in control
 * strings from a code table. The start string goes before the first page and the end string comes
 * from finish. Once the sink has refused a piece, nothing more is sent and every later call
 * returns false.
 */
#include "output/writer.h"

namespace orv::print {
namespace {

constexpr int kStart = 1, kEnd = 2, kPageBreak = 3, kPitchCodes = 4, kAttrCodes = 12;

class PrinterWriter : public PageWriter {
 public:
  PrinterWriter(ByteSink out, CodeBytes19 codes) : out_(std::move(out)), codes_(std::move(codes)) {}
  bool page(const Page& p) override {
    std::string buf;
    if (!started_) buf += codes_[kStart];
    started_ = true;
    if (breakBefore_) buf += codes_[kPageBreak];
    for (const Line& l : p.lines) {
      size_t at = 0;
      for (const Run& r : l.runs) {
        // On and off strings sit side by side: code 12 (attribute 1, pitch 2) sends entries 8 and
        // 14 before the text, then 15 and 9 after it.
        const int pitch = kPitchCodes + 2 * pitchOf(r.code),
                  attr = kAttrCodes + 2 * attributeOf(r.code);
        buf += codes_[pitch];
        buf += codes_[attr];
        buf.append(l.text, at, static_cast<size_t>(r.length));
        buf += codes_[attr + 1];
        buf += codes_[pitch + 1];
        at += static_cast<size_t>(r.length);
      }
      buf += "\r\n";
    }
    // Held until another page comes, so a break asked for by the last page is not sent.
    breakBefore_ = p.breakAfter;
    return send(buf);
  }
  bool finish() override {
    if (!started_) send(codes_[kStart]);
    return send(codes_[kEnd]);
  }

 private:
  bool send(const std::string& b) {
    if (ok_ && !out_(b)) {
      ok_ = false;
      error_ = "the printer did not take all of it";
    }
    return ok_;
  }
  ByteSink out_;
  CodeBytes19 codes_;
  bool started_ = false, breakBefore_ = false, ok_ = true;
};

}  // namespace

std::unique_ptr<PageWriter> printerWriter(ByteSink out, CodeBytes19 codes) {
  return std::make_unique<PrinterWriter>(std::move(out), std::move(codes));
}

}  // namespace orv::print
