/*
 * Gives the reports three kinds of output behind one interface: printed pages, a PDF and
 * comma-separated rows. The page sink lays lines out under headers and passes them on in large
 * blocks; the PDF sink runs a page sink inside itself and cuts its bytes back into lines. A report
 * calls begin first, then line and detail, and finish last, since text may be held until then.
 * After a failure the report can go on calling, but the sinks pass no more on.
 */
#include "reports/report_sink.h"

#include <cmath>
#include <cstdio>

#include "base/bytes.h"
#include "output/report_page.h"
#include "output/writer.h"

namespace orv {
namespace {

// The product's report page with a line count: a new page when the next line would pass LPP.
class Pages : public ReportPage {
 public:
  using ReportPage::ReportPage;
  // The first line brings out the header, so begin must have set the title and heading by then.
  // With an LPP of 55, a line put at LC 55 still fits and leaves LC at 56, and the next one starts
  // a new page.
  void put(std::string_view text) {
    if (!started || LC > LPP) RECAPHDR();
    line(text);
    ++LC;
  }
  void end() {
    // A report that wrote no lines still gets its header.
    if (!started) RECAPHDR();
    RECAPEND();
  }
};

class PageSink : public ReportSink {
 public:
  // The callback keeps this, so the sink must stay where it was made. pages_ is declared after the
  // buffer and the output that its callback uses.
  PageSink(const PostBlock& blk, const PageShape& shape, Bytes out)
      : out_(std::move(out)),
        pages_(
            blk, [this](std::string_view b) { send(b); }, nullptr, shape.today) {
    pages_.DEVICE = shape.DEVICE, pages_.LPP = shape.LPP, pages_.PGLEN = shape.PGLEN;
  }
  void begin(std::string_view title, std::string_view heading,
             const std::vector<std::string>&) override {
    pages_.title = std::string(title);
    pages_.heading = std::string(heading);
  }
  void line(std::string_view text) override { pages_.put(text); }
  // The cells are never asked for here, so a report spends nothing on building them for a page.
  void detail(std::string_view text, const CellsOf&) override { pages_.put(text); }
  bool finish() override {
    // Ending the pages can still add text, so the flush comes after it.
    pages_.end();
    flush();
    return !failed();
  }

 private:
  // The lines go out in blocks: one write to the output for many lines.
  static constexpr size_t kBlock = 64 * 1024;
  void send(std::string_view b) {
    pending_.append(b);
    if (pending_.size() >= kBlock) flush();
  }
  void flush() {
    // The text is dropped even when it was not written, so after a failure the buffer does not
    // grow and the first error stays.
    if (!failed() && !pending_.empty() && !out_(pending_))
      error_ = "the output did not take all of the report";
    pending_.clear();
  }

  Bytes out_;
  std::string pending_;
  Pages pages_;
};

// The lines of the pages gathered into pages of PGLEN lines for the PDF writer, in the
// compressed pitch that puts 132 columns on a Letter page.
class PdfSink : public ReportSink {
 public:
  PdfSink(const PostBlock& blk, const PageShape& shape, const std::string& path)
      : pdf_(print::pdfWriter(path)),
        pglen_(shape.PGLEN),
        pages_(std::make_unique<PageSink>(blk, shape,
                                          [this](std::string_view b) { return take(b); })) {
    if (!pdf_->error().empty()) error_ = pdf_->error();
  }
  void begin(std::string_view title, std::string_view heading,
             const std::vector<std::string>& columns) override {
    pages_->begin(title, heading, columns);
  }
  void line(std::string_view text) override { pages_->line(text); }
  void detail(std::string_view text, const CellsOf& cells) override { pages_->detail(text, cells); }
  bool finish() override {
    // This sends the last block through take and so must come first; what is left is a short page.
    // With 70 lines and a PGLEN of 66, 66 are already written and 4 go out here.
    pages_->finish();
    if (!page_.lines.empty()) flushPage();
    if (!failed() && !pdf_->finish()) error_ = pdf_->error();
    return !failed();
  }

 private:
  static constexpr int kCompressed = 2;
  bool take(std::string_view b) {
    // A block may end inside a line, so text_ carries the beginning over to the next call. A form
    // feed is dropped with the other control bytes: pages break by the count of lines alone.
    for (char c : b) {
      if (c == '\n') {
        addLine();
      } else if (c != '\r') {
        // Printer control bytes of the page prefix have no place on a PDF page.
        if (static_cast<unsigned char>(c) >= ' ') text_ += c;
      }
    }
    return !failed();
  }
  void addLine() {
    print::Line l;
    l.text = rtrim(text_);
    text_.clear();
    // An empty line gets no run but still counts towards the page.
    if (!l.text.empty()) l.runs.push_back({static_cast<int>(l.text.size()), kCompressed});
    page_.lines.push_back(std::move(l));
    if (static_cast<int>(page_.lines.size()) >= pglen_) flushPage();
  }
  void flushPage() {
    if (!failed() && !pdf_->page(page_)) error_ = pdf_->error();
    page_.lines.clear();
  }
  std::unique_ptr<print::PageWriter> pdf_;
  int pglen_;
  std::string text_;
  print::Page page_;
  std::unique_ptr<PageSink> pages_;
};

class CsvSink : public ReportSink {
 public:
  explicit CsvSink(Bytes out) : out_(std::move(out)) {}
  void begin(std::string_view, std::string_view, const std::vector<std::string>& columns) override {
    row(columns);
  }
  // Lines that are not details, such as totals, have no cells and are left out of the rows.
  void line(std::string_view) override {}
  void detail(std::string_view, const CellsOf& cells) override { row(cells()); }
  bool finish() override { return !failed(); }

 private:
  void row(const std::vector<std::string>& cells) {
    std::string r;
    for (size_t i = 0; i < cells.size(); ++i) r += (i ? "," : "") + csvCell(cells[i]);
    r += "\r\n";
    if (!failed() && !out_(r)) error_ = "the output did not take all of the report";
  }
  Bytes out_;
};

}  // namespace

std::unique_ptr<ReportSink> pageSink(const PostBlock& blk, const PageShape& shape, Bytes out) {
  return std::make_unique<PageSink>(blk, shape, std::move(out));
}

std::unique_ptr<ReportSink> pdfSink(const PostBlock& blk, const PageShape& shape,
                                    const std::string& path) {
  return std::make_unique<PdfSink>(blk, shape, path);
}

std::unique_ptr<ReportSink> csvSink(Bytes out) {
  return std::make_unique<CsvSink>(std::move(out));
}

std::string csvCell(std::string_view text) {
  std::string t = rtrim(text);
  // Only a cell with a comma, quote or line break is quoted, and its own quotes are doubled: 2"
  // pipe, black becomes "2"" pipe, black".
  if (t.find_first_of(",\"\r\n") == std::string::npos) return t;
  std::string q = "\"";
  for (char c : t) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string csvNumber(double v, int decimals) {
  char b[64];
  // Halves round away from zero: 0.125 at 2 decimals gives 0.13. A small negative such as -0.001
  // rounds to minus zero, which the test below prints as 0.00 without a sign.
  const double r = std::round(v * std::pow(10, decimals)) / std::pow(10, decimals);
  std::snprintf(b, sizeof b, "%.*f", decimals, r == 0 ? 0.0 : r);
  return b;
}

}  // namespace orv
