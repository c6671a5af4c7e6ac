/*
 * Turns composed pages into the preview file's bytes and decodes single lines of that file again.
 * The writer hands the sink one page at a time, built by previewPage, and decodePreviewLine undoes
 * the escapes previewPage writes, so the two must change together. Attributes are kept, but the
 * pitch in a run's code is dropped.
 */
#include "output/preview_file.h"
#include "output/writer.h"

namespace orv::print {
namespace {

constexpr char kEsc = '\x1b';

class PreviewWriter : public PageWriter {
 public:
  explicit PreviewWriter(ByteSink out) : out_(std::move(out)) {}
  bool page(const Page& p) override {
    std::string buf;
    if (!started_) buf = std::string(kPreviewMark) + '\n';
    started_ = true;
    buf += previewPage(p);
    return send(buf);
  }
  bool finish() override {
    // With no pages the mark still goes out, so even an empty preview has its first line.
    if (!started_) send(std::string(kPreviewMark) + '\n');
    started_ = true;
    return error_.empty();
  }

 private:
  bool send(const std::string& b) { return sendTo(out_, b, "the output did not take all of it"); }
  ByteSink out_;
  bool started_ = false;
};

}  // namespace

std::string previewPage(const Page& p) {
  std::string out = "\f\n";
  for (const Line& l : p.lines) {
    int shown = 0;  // the attribute the line is in
    size_t at = 0;
    for (const Run& r : l.runs) {
      const int a = attributeOf(r.code);
      if (a != shown) out += {kEsc, static_cast<char>('0' + a)};
      shown = a;
      // A run longer than what is left of the text stops at the text's end.
      for (size_t i = at; i < at + static_cast<size_t>(r.length) && i < l.text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(l.text[i]);
        // Byte 12 becomes ESC and 'L' (64 + 12 = 76), which the decoder turns back into 12; an ESC
        // in the text becomes ESC and '['.
        if (c < 32)
          out += {kEsc, static_cast<char>('@' + c)};
        else
          out += static_cast<char>(c);
      }
      at += static_cast<size_t>(r.length);
    }
    out += '\n';
  }
  return out;
}

PreviewLine decodePreviewLine(std::string_view bytes) {
  PreviewLine l;
  unsigned char attribute = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == kEsc && i + 1 < bytes.size()) {
      const char d = bytes[i + 1];
      // A switch of attribute adds no character, so text and attribute stay equally long.
      if (d >= '0' && d <= '3') {
        attribute = static_cast<unsigned char>(d - '0');
        ++i;
        continue;
      }
      if (d >= '@' && d <= '_') {
        c = static_cast<char>(d - '@');
        ++i;
      }
    }
    l.text += c;
    l.attribute.push_back(attribute);
  }
  return l;
}

std::unique_ptr<PageWriter> previewWriter(ByteSink out) {
  return std::make_unique<PreviewWriter>(std::move(out));
}

}  // namespace orv::print
