#include <cairo-pdf.h>
#include <cairo.h>

#include <array>
#include <map>
#include <vector>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/cp437.h"
#include "base/filemode.h"
#include "output/writer.h"

namespace orv::print {
namespace {

// 6 lines an inch, in points.
constexpr double kLine = 12, kBaseline = 9.5;
constexpr double kCharsPerInch[] = {10, 12, 17, 5};
constexpr const char* kFont = "DejaVu Sans Mono";
// Advance of one character of the font, in ems.
constexpr double kAdvance = 1233.0 / 2048.0;

class PdfWriter : public PageWriter {
 public:
  PdfWriter(const std::string& path, const Paper& paper) : paper_(paper) {
    fd_ = openShared(path, O_WRONLY | O_TRUNC);
    if (fd_ < 0) error_ = "cannot write " + path + ": " + std::strerror(errno);
    surface_ = cairo_pdf_surface_create_for_stream(&PdfWriter::write, this, paper.width,
                                                   paper.height);
    cr_ = cairo_create(surface_);
    if (fd_ < 0) {
      ok_ = false;
    } else if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      error_ = std::string("cannot write ") + path + ": " +
               cairo_status_to_string(cairo_surface_status(surface_));
      ok_ = false;
    }
  }
  ~PdfWriter() override {
    for (auto& [key, font] : fonts_) cairo_scaled_font_destroy(font.font);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    if (fd_ >= 0) ::close(fd_);
  }
  bool page(const Page& p) override {
    if (!ok_) return false;
    cairo_set_source_rgb(cr_, 0, 0, 0);
    double widest = 0;
    size_t lastLine = 0;
    for (size_t n = 0; n < p.lines.size(); ++n)
      if (!p.lines[n].text.empty()) lastLine = n + 1;
    // Lines that do not fit inside the margins take from the top margin, then the bottom one,
    // so that every line stays on the sheet.
    const double room = paper_.height - paper_.top - paper_.bottom;
    const double used = static_cast<double>(lastLine) * kLine;
    const double top = used <= room ? paper_.top : std::max(0.0, paper_.height - paper_.bottom - used);
    for (size_t n = 0; n < p.lines.size(); ++n) {
      const Line& l = p.lines[n];
      const double y = top + static_cast<double>(n) * kLine + kBaseline;
      double x = paper_.left;
      size_t at = 0;
      for (const Run& r : l.runs) {
        x = run(l.text.substr(at, static_cast<size_t>(r.length)), r.code, x, y);
        at += static_cast<size_t>(r.length);
      }
      if (!l.text.empty()) widest = std::max(widest, x);
    }
    if (note_.empty() && used > room + 0.01)
      note_ = "the PDF pages hold " + std::to_string(static_cast<int>(room / kLine + 0.01)) +
              " lines inside their margins; the form prints " + std::to_string(lastLine) +
              ", printed into the margins";
    // The right margin is the left one; widest is measured from the sheet's left edge.
    if (note_.empty() && widest > paper_.width - paper_.left + 0.01)
      note_ = "the form's lines run past the right margin of the PDF pages (" +
              std::to_string(static_cast<int>((paper_.width - 2 * paper_.left) / 7.2 + 0.01)) +
              " pica columns fit)";
    cairo_show_page(cr_);
    return check();
  }
  bool finish() override {
    if (!ok_) return false;
    cairo_surface_finish(surface_);
    if (!check()) return false;
    if (::close(fd_) != 0) {
      error_ = std::string("the PDF could not be written: ") + std::strerror(errno);
      ok_ = false;
    }
    fd_ = -1;
    return ok_;
  }

 private:
  // cairo's bytes to the file; a short write is an error cairo reports.
  static cairo_status_t write(void* self, const unsigned char* data, unsigned int length) {
    auto* w = static_cast<PdfWriter*>(self);
    if (!w->writeError_.empty()) return CAIRO_STATUS_WRITE_ERROR;
    while (length > 0 && w->fd_ >= 0) {
      const ssize_t n = ::write(w->fd_, data, length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        w->writeError_ = std::strerror(n < 0 ? errno : ENOSPC);
        return CAIRO_STATUS_WRITE_ERROR;
      }
      data += n, length -= static_cast<unsigned int>(n);
    }
    return w->fd_ >= 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
  }
  // A write that failed while cairo wrote a font's stream is not always in cairo's status, so
  // the writer's own error counts too.
  bool check() {
    cairo_status_t st = cairo_status(cr_);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(surface_);
    if (st == CAIRO_STATUS_SUCCESS && !writeError_.empty()) st = CAIRO_STATUS_WRITE_ERROR;
    if (ok_ && st != CAIRO_STATUS_SUCCESS) {
      error_ = std::string("the PDF could not be written: ") +
               (writeError_.empty() ? cairo_status_to_string(st) : writeError_);
      ok_ = false;
    }
    return ok_;
  }
  // A scaled font and the glyph of each CP437 byte, looked up once.
  struct Font {
    cairo_scaled_font_t* font = nullptr;
    std::array<long, 256> glyph{};
  };
  Font& font(int pitch, int attr) {
    const int key = pitch * 10 + attr;
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    cairo_font_face_t* face = cairo_toy_font_face_create(
        kFont, attr == 3 ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
        attr == 1 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    const double advance = 72.0 / kCharsPerInch[pitch];
    cairo_matrix_t m, ctm;
    // Every pitch keeps a height that fits the line; wide characters are stretched.
    cairo_matrix_init_scale(&m, advance / kAdvance, std::min(advance / kAdvance, kLine));
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* f = cairo_scaled_font_create(face, &m, &ctm, opt);
    cairo_font_options_destroy(opt);
    cairo_font_face_destroy(face);
    Font& entry = fonts_[key];
    entry.font = f;
    for (int c = 0; c < 256; ++c) {
      std::string one;
      appendUtf8(one, unicodeOf(static_cast<unsigned char>(c)));
      cairo_glyph_t* g = nullptr;
      int n = 0;
      entry.glyph[static_cast<size_t>(c)] = -1;
      if (cairo_scaled_font_text_to_glyphs(f, 0, 0, one.data(), static_cast<int>(one.size()), &g,
                                           &n, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
        if (n == 1) entry.glyph[static_cast<size_t>(c)] = static_cast<long>(g[0].index);
        cairo_glyph_free(g);
      }
    }
    return entry;
  }
  // Draws text from x on baseline y; returns where the next character goes. Each character
  // takes its pitch's width, as on the printer.
  double run(const std::string& text, int code, double x, double y) {
    const int pitch = pitchOf(code), attr = attributeOf(code);
    const double advance = 72.0 / kCharsPerInch[pitch];
    const double end = x + advance * static_cast<double>(text.size());
    if (text.find_first_not_of(' ') == std::string::npos) return end;
    const Font& f = font(pitch, attr);
    glyphs_.clear();
    for (size_t i = 0; i < text.size(); ++i) {
      const long g = f.glyph[static_cast<unsigned char>(text[i])];
      if (g >= 0)
        glyphs_.push_back({static_cast<unsigned long>(g), x + advance * static_cast<double>(i), y});
    }
    cairo_set_scaled_font(cr_, f.font);
    cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
    if (attr == 2) {
      cairo_set_line_width(cr_, 0.6);
      cairo_move_to(cr_, x, y + 1.8);
      cairo_line_to(cr_, end, y + 1.8);
      cairo_stroke(cr_);
    }
    return end;
  }

  Paper paper_;
  int fd_ = -1;
  std::string writeError_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::map<int, Font> fonts_;
  std::vector<cairo_glyph_t> glyphs_;
  bool ok_ = true;
};

}  // namespace

std::unique_ptr<PageWriter> pdfWriter(const std::string& path, const Paper& paper) {
  return std::make_unique<PdfWriter>(path, paper);
}

}  // namespace orv::print
