#include "print/compose.h"

#include <algorithm>
#include <array>

#include "base/bytes.h"
#include "base/number_mask.h"

namespace orv::print {
namespace {

// The page being laid out: each line's characters and, per column, the window line or
// element that owns it (a number of this page, each with its print code). A line holds its
// columns up to the last one written; past it are blanks of the line's window. The sheet is
// kept from page to page.
struct Sheet {
  struct Cells {
    std::array<char, kMaxCol> text;
    std::array<int, kMaxCol> owner;
    int used = 0;       // columns written
    int baseOwner = 0;  // the window line's
  };
  std::vector<Cells> lines;
  std::vector<int> codes;  // by owner; 0 is a line of no window, in print code 0

  void clear(int n) {
    lines.resize(static_cast<size_t>(std::max(n, 0)));
    for (Cells& c : lines) c.used = 0, c.baseOwner = 0;
    codes.assign(1, 0);
  }
  // Window text of one line, in the window's print code.
  void window(int line, std::string_view text, int code) {
    if (line < 0 || line >= static_cast<int>(lines.size())) return;
    Cells& c = lines[static_cast<size_t>(line)];
    c.baseOwner = owner(code);
    c.used = std::min(static_cast<int>(text.size()), kMaxCol);
    std::copy_n(text.data(), c.used, c.text.begin());
    std::fill_n(c.owner.begin(), c.used, c.baseOwner);
  }
  // An element's text over the window text, width characters from column col (from 1).
  void put(int line, int col, int width, std::string_view text, int code) {
    if (line < 0 || line >= static_cast<int>(lines.size())) return;
    Cells& c = lines[static_cast<size_t>(line)];
    const int from = std::max(col - 1, 0), to = std::min(col - 1 + width, kMaxCol);
    if (from >= to) return;
    if (c.used < from) {
      std::fill(c.text.begin() + c.used, c.text.begin() + from, ' ');
      std::fill(c.owner.begin() + c.used, c.owner.begin() + from, c.baseOwner);
    }
    const int skip = from - (col - 1);  // text left of the first column
    const int have = std::clamp(static_cast<int>(text.size()) - skip, 0, to - from);
    std::copy_n(text.data() + (have > 0 ? skip : 0), have, c.text.begin() + from);
    std::fill(c.text.begin() + from + have, c.text.begin() + to, ' ');
    std::fill(c.owner.begin() + from, c.owner.begin() + to, owner(code));
    c.used = std::max(c.used, to);
  }
  // The page, into p (whose lines keep their room from the last page).
  void page(Page& p, bool breakAfter) const {
    p.breakAfter = breakAfter;
    p.lines.resize(lines.size());
    for (size_t n = 0; n < lines.size(); ++n) {
      const Cells& c = lines[n];
      Line& l = p.lines[n];
      size_t m = static_cast<size_t>(c.used);
      while (m > 0 && c.text[m - 1] == ' ') --m;
      l.text.assign(c.text.data(), m);
      l.runs.clear();
      for (size_t i = 0, j = 0; i < m; i = j) {
        const int o = c.owner[i];
        for (j = i + 1; j < m && c.owner[j] == o; ++j) {
        }
        l.runs.push_back({static_cast<int>(j - i), codes[static_cast<size_t>(o)]});
      }
    }
  }

 private:
  int owner(int code) {
    codes.push_back(code);
    return static_cast<int>(codes.size()) - 1;
  }
};

// What a window is drawn with: its records' values (and the same on the next page's number,
// for an element printing "Continued on page N"), the invoice's last page or not, the totals,
// and who hears of a number too wide for its element.
struct Drawing {
  const Context* values;
  const Context* nextPage;
  bool last;
  const std::function<std::optional<double>(const Element&)>* total;
  const std::function<void(const Element&)>* overflow;
};

// A number as the element prints it: through its format, else right-aligned with the
// field's decimals; blanks when it has no value. A number wider than the element is a row of
// "*" (cut digits would print a wrong amount), and said.
std::string numberText(const std::optional<double>& v, const Element& e, int decimals,
                       const Drawing& d) {
  if (!v) return std::string(static_cast<size_t>(std::max(e.width, 0)), ' ');
  std::string s;
  if (!e.format.empty()) {
    s = FMTNUM(*v, e.format);
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 9), *v);
    s = buf;
  }
  if (static_cast<int>(rtrimView(s).size()) > e.width) {
    (*d.overflow)(e);
    return std::string(static_cast<size_t>(std::max(e.width, 0)), '*');
  }
  if (static_cast<int>(s.size()) < e.width)
    s.insert(0, static_cast<size_t>(e.width) - s.size(), ' ');
  return s;  // the sheet cuts or fills it to the element's width
}

void drawWindow(Sheet& sheet, const FormPage& p, int w, int top, int lines, const Drawing& d) {
  const Group& group = p.groups[w == kItemWin ? 2 : 1];
  for (int L = 1; L <= lines; ++L) sheet.window(top + L - 1, p.stored.text(w, L), p.stored.printCode[w]);
  for (const Element& e : p.elements[w]) {
    if (e.line < 1 || e.line > lines || !printsOn(e.pages, d.last)) continue;
    const Context& c = e.pages == kContinuationNext ? *d.nextPage : *d.values;
    const int at = top + e.line - 1;
    if (e.total) {
      sheet.put(at, e.col, e.width,
                numberText((*d.total)(e), e, p.groups[2].field(e.field).decimals, d), e.code);
      continue;
    }
    const Field& f = group.field(e.field);
    if (e.vertical) {
      const std::vector<std::string> parts = group.lines(e.field, c);
      for (size_t k = 0; k < parts.size() && e.line + static_cast<int>(k) <= lines; ++k)
        sheet.put(at + static_cast<int>(k), e.col,
                  k == 0 ? e.width : static_cast<int>(parts[k].size()), parts[k], e.code);
      continue;
    }
    if (f.numeric && (f.kind == 'F' || f.type != 0 || !e.format.empty())) {
      sheet.put(at, e.col, e.width, numberText(group.number(e.field, c), e, f.decimals, d),
                e.code);
      continue;
    }
    // The sheet fills what is short of the width with blanks.
    if (const auto text = group.textInPlace(e.field, c))
      sheet.put(at, e.col, e.width, *text, e.code);
    else
      sheet.put(at, e.col, e.width, group.text(e.field, c, e.width), e.code);
  }
}

// The system values of one group's records on one page, as a SystemValue small enough to be
// made without allocating.
struct SystemAt {
  const SystemSource& sys;
  int g;
  const Group& group;
  const GroupRecords& rec;
  int page;
  SystemValue value() const {
    return [this](std::string_view name, int width) { return sys(g, name, width, group, rec, page); };
  }
};

}  // namespace

int pageCount(const Form& form, int n) {
  // A form that prints no line items may have no room for them: one page. The form's load
  // refused a form that prints them on a page without room.
  const int first = form.page(1).itemsPerPage(), more = form.page(2).itemsPerPage();
  if (n <= first || first == 0 || more == 0) return 1;
  return 1 + (n - first + more - 1) / more;
}

void composeInvoice(const Form& form, const Invoice& inv, const SystemSource& sys,
                    const std::function<void(const Page&)>& out, const Overflow& overflow) {
  // Made once a thread: the sheet and the page keep their room from page to page.
  thread_local Sheet sheet;
  thread_local Page done;
  const int n = static_cast<int>(inv.lines[1].size());
  const int pages = pageCount(form, n);
  int next = 0;  // the first line item not yet printed
  for (int page = 1; page <= pages; ++page) {
    const int formPage = page > 1 && form.hasTwo ? 2 : 1;
    const FormPage& p = form.page(page);
    const Group& head = p.groups[1];
    const Group& item = p.groups[2];
    const PageGeometry& geo = p.stored.geometry;
    const int lines = geo.pageLines;
    sheet.clear(lines);
    const int fit = p.itemsPerPage();
    const int upto = std::min(n, next + fit);
    const GroupRecords& hrec = inv.header[formPage];
    const SystemAt hat{sys, 1, head, hrec, page}, hatNext{sys, 1, head, hrec, page + 1};
    const SystemValue hsys = hat.value(), hnext = hatNext.value();
    const Context hc{hrec, hsys}, hcNext{hrec, hnext};
    // A total prints the sum over the lines printed so far: on the last page the invoice's.
    const std::function<std::optional<double>(const Element&)> total =
        [&](const Element& e) -> std::optional<double> {
      double sum = 0;
      for (int i = 0; i < upto; ++i) {
        const GroupRecords& lrec = inv.lines[formPage][static_cast<size_t>(i)];
        const SystemAt lat{sys, 2, item, lrec, page};
        const SystemValue lsys = lat.value();
        if (auto v = item.number(e.field, Context{lrec, lsys})) sum += *v;
      }
      return sum;
    };
    const std::function<void(const Element&)> tell = [&](const Element& e) {
      if (overflow) overflow(page, e);
    };
    const bool last = page == pages;
    drawWindow(sheet, p, kHeaderWin, 0, geo.hdrLines, {&hc, &hcNext, last, &total, &tell});
    for (int k = 0; next < upto && k < fit; ++k, ++next) {
      const GroupRecords& lrec = inv.lines[formPage][static_cast<size_t>(next)];
      const SystemAt lat{sys, 2, item, lrec, page}, latNext{sys, 2, item, lrec, page + 1};
      const SystemValue lsys = lat.value(), lnext = latNext.value();
      const Context lc{lrec, lsys}, lcNext{lrec, lnext};
      drawWindow(sheet, p, kItemWin, geo.hdrLines + k * geo.itemLines, geo.itemLines,
                 {&lc, &lcNext, last, &total, &tell});
    }
    next = upto;
    drawWindow(sheet, p, kFooterWin, lines - geo.ftrLines, geo.ftrLines,
               {&hc, &hcNext, last, &total, &tell});
    sheet.page(done, p.pageBreak);
    out(done);
  }
}

}  // namespace orv::print
