#include "runtime/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cctype>

#include "runtime/terminal.h"

namespace orv {
namespace {

// A terminfo string capability, or nullptr when the terminal has none.
const char* cap(const char* name) {
  const char* v = tigetstr(name);
  return v && v != reinterpret_cast<const char*>(-1) ? v : nullptr;
}

// Terminfo padding ($<5>) is for terminals slower than any this runs on.
std::string unpadded(const char* s) {
  std::string r;
  if (!s) return r;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* q = p + 2;
      while (*q &&
             (std::isdigit(static_cast<unsigned char>(*q)) || *q == '.' || *q == '*' || *q == '/'))
        ++q;
      if (*q == '>') {
        p = q;
        continue;
      }
    }
    r += *p;
  }
  return r;
}

std::string str(const char* name) {
  return unpadded(cap(name));
}

// A parameterised capability filled in; empty when the terminal lacks it.
std::string filled(const std::string& format, int a, int b = 0) {
  return format.empty() ? std::string() : unpadded(tiparm(format.c_str(), a, b));
}

int number(const char* name) {
  int n = tigetnum(name);
  return n > 0 ? n : 0;
}

}  // namespace

std::string TermCaps::moveTo(int row, int col) const {
  return filled(cupFormat, row, col);
}

std::string TermCaps::wholeScrollRegion(int rows) const {
  return filled(csrFormat, 0, rows - 1);
}

TermCaps loadTermCaps(const char* term, int fd) {
  int err = 0;
  if (setupterm(term, fd, &err) != OK)
    throw TerminalUnusable(std::string("TERM=") + (term ? term : "") + " cannot be used");
  TermCaps c;
  c.cupFormat = cap("cup") ? cap("cup") : "";
  c.csrFormat = cap("csr") ? cap("csr") : "";
  std::string cuf = cap("cuf") ? cap("cuf") : "", setaf = cap("setaf") ? cap("setaf") : "",
              setab = cap("setab") ? cap("setab") : "";
  for (int i = 0; i < kRows * kCols && !c.cupFormat.empty(); ++i)
    c.cup[i] = c.moveTo(i / kCols, i % kCols);
  for (int r = 0; r < TermCaps::kTextRows && !c.cupFormat.empty(); ++r)
    c.rowStart.push_back(c.moveTo(r, 0));
  for (int n = 1; n < kCols; ++n) c.cuf[n] = filled(cuf, n);
  c.colours = tigetnum("colors");
  c.pairs = tigetnum("pairs");
  for (int n = 0; n < 16 && n < c.colours; ++n) c.setaf[n] = filled(setaf, n);
  for (int n = 0; n < 8 && n < c.colours; ++n) c.setab[n] = filled(setab, n);
  if (const char* sgr = cap("sgr")) {
    for (int m = 0; m < 8; ++m) {
      bool bold = m & 1, blink = m & 2, reverse = m & 4;
      c.sgr[m] = unpadded(tiparm(sgr, 0, 0, reverse, blink, 0, bold, 0, 0, 0));
    }
  }
  c.sgr0 = str("sgr0");
  c.op = str("op");
  c.bold = str("bold");
  c.blink = str("blink");
  c.rev = str("rev");
  c.smacs = str("smacs");
  c.rmacs = str("rmacs");
  c.enacs = str("enacs");
  c.acsc = str("acsc");
  c.rmam = str("rmam");
  c.smam = str("smam");
  c.clear = str("clear");
  if (c.clear.empty() && !c.cupFormat.empty()) c.clear = c.cup[0] + str("ed");
  c.civis = str("civis");
  c.cnorm = str("cnorm");
  c.bel = cap("bel") ? str("bel") : str("flash");
  c.smcup = str("smcup");
  c.rmcup = str("rmcup");
  c.rmir = str("rmir");
  c.ich1 = cap("ich1") ? str("ich1") : filled(cap("ich") ? cap("ich") : "", 1);
  c.describedRows = number("lines");
  c.describedCols = number("cols");
  c.am = tigetflag("am") > 0;
  c.xenl = tigetflag("xenl") > 0;
  c.msgr = tigetflag("msgr") > 0;
  del_curterm(cur_term);
  if (c.cupFormat.empty())
    throw TerminalUnusable(std::string("TERM=") + (term ? term : "") + " cannot place the cursor");
  return c;
}

std::string termProblem(const char* term, int fd) {
  int err = 0;
  if (setupterm(term, fd, &err) != OK) {
    if (err == 1) return std::string("TERM=") + term + " is a hardcopy terminal";
    if (err == 0) return std::string("TERM=") + term + " is unknown";
    return "no terminal descriptions (terminfo) are installed";
  }
  std::string why;
  if (!cap("cup")) why = std::string("TERM=") + term + " cannot place the cursor";
  del_curterm(cur_term);
  return why;
}

}  // namespace orv
