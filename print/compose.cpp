#include "print/compose.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/number_mask.h"

namespace orv::print {
namespace {

// The page being laid out: each line's characters and, per column, the element (or -1 for
// window text) and print code that owns it.
struct Sheet {
  struct Cells {
    std::string text;
    std::vector<int> owner, code;
  };
  std::vector<Cells> lines;
  int nextOwner = 0;         // elements count up from 0
  int nextOwnerWindow = -1;  // window lines count down from -2

  explicit Sheet(int n) : lines(static_cast<size_t>(std::max(n, 0))) {
    for (Cells& c : lines) {
      c.text.assign(kMaxCol, ' ');
      c.owner.assign(kMaxCol, -1);
      c.code.assign(kMaxCol, 0);
    }
  }
  // Window text of one line, in the window's print code.
  void window(int line, const std::string& text, int code) {
    if (line < 0 || line >= static_cast<int>(lines.size())) return;
    Cells& c = lines[static_cast<size_t>(line)];
    const int owner = --nextOwnerWindow;
    for (int i = 0; i < kMaxCol; ++i) {
      c.text[static_cast<size_t>(i)] =
          i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : ' ';
      c.owner[static_cast<size_t>(i)] = owner;
      c.code[static_cast<size_t>(i)] = code;
    }
  }
  // An element's text over the window text, width characters from column col (from 1).
  void put(int line, int col, int width, const std::string& text, int code) {
    if (line < 0 || line >= static_cast<int>(lines.size())) return;
    Cells& c = lines[static_cast<size_t>(line)];
    const int owner = nextOwner++;
    for (int i = 0; i < width; ++i) {
      const int at = col - 1 + i;
      if (at < 0 || at >= kMaxCol) continue;
      c.text[static_cast<size_t>(at)] =
          i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : ' ';
      c.owner[static_cast<size_t>(at)] = owner;
      c.code[static_cast<size_t>(at)] = code;
    }
  }
  Page page(bool breakAfter) const {
    Page p;
    p.breakAfter = breakAfter;
    for (const Cells& c : lines) {
      Line l;
      l.text = rtrim(c.text);
      for (size_t i = 0; i < l.text.size(); ++i) {
        if (i == 0 || c.owner[i] != c.owner[i - 1]) l.runs.push_back({0, c.code[i]});
        ++l.runs.back().length;
      }
      p.lines.push_back(std::move(l));
    }
    return p;
  }
};

std::string fit(std::string s, int width) {
  s.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return s;
}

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
  if (static_cast<int>(rtrim(s).size()) > e.width) {
    (*d.overflow)(e);
    return std::string(static_cast<size_t>(std::max(e.width, 0)), '*');
  }
  if (static_cast<int>(s.size()) < e.width)
    s.insert(0, static_cast<size_t>(e.width) - s.size(), ' ');
  return fit(s, e.width);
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
    sheet.put(at, e.col, e.width, fit(group.text(e.field, c, e.width), e.width), e.code);
  }
}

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
    Sheet sheet(lines);
    const int fit = p.itemsPerPage();
    const int upto = std::min(n, next + fit);
    const GroupRecords& hrec = inv.header[formPage];
    const auto values = [&](int g, const Group& group, const GroupRecords& rec, int pg) {
      return SystemValue([&sys, g, pg, gp = &group, rp = &rec](std::string_view name, int width) {
        return sys(g, name, width, *gp, *rp, pg);
      });
    };
    const SystemValue hsys = values(1, head, hrec, page), hnext = values(1, head, hrec, page + 1);
    const Context hc{hrec, hsys}, hcNext{hrec, hnext};
    // A total prints the sum over the lines printed so far: on the last page the invoice's.
    const std::function<std::optional<double>(const Element&)> total =
        [&](const Element& e) -> std::optional<double> {
      double sum = 0;
      for (int i = 0; i < upto; ++i) {
        const GroupRecords& lrec = inv.lines[formPage][static_cast<size_t>(i)];
        const SystemValue lsys = values(2, item, lrec, page);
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
      const SystemValue lsys = values(2, item, lrec, page), lnext = values(2, item, lrec, page + 1);
      const Context lc{lrec, lsys}, lcNext{lrec, lnext};
      drawWindow(sheet, p, kItemWin, geo.hdrLines + k * geo.itemLines, geo.itemLines,
                 {&lc, &lcNext, last, &total, &tell});
    }
    next = upto;
    drawWindow(sheet, p, kFooterWin, lines - geo.ftrLines, geo.ftrLines,
               {&hc, &hcNext, last, &total, &tell});
    out(sheet.page(p.pageBreak));
  }
}

}  // namespace orv::print
