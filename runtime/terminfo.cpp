/*
 * Turns a terminfo description into strings ready to send. loadTermCaps makes the description
 * current with setupterm, reads it through the small helpers and frees it with del_curterm, so
 * those helpers work only between the two calls. What they find is copied into TermCaps and
 * outlives the description. Sequences that depend on the real size are filled in later by moveTo
 * and wholeScrollRegion from the formats kept there. termProblem opens the description the same
 * way but returns the reason as text where loadTermCaps throws.
 */
#include "runtime/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cctype>
#include <utility>

#include "runtime/terminal.h"

namespace orv {
namespace {

// A terminfo string capability, or nullptr when the terminal has none.
const char* cap(const char* name) {
  const char* v = tigetstr(name);
  // tigetstr answers -1, not null, for a name that is no string capability.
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
      // Only a closed marker is dropped: p lands on the '>' and the loop steps past it, so
      // "a$<5>b" gives "ab", while an unfinished "$<5" stays as text.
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

// A parameterised capability as terminfo has it; empty when the terminal lacks it.
std::string pattern(const char* name) {
  // Padding stays in here, since filled() strips it after the parameters are in.
  const char* v = cap(name);
  return v ? v : "";
}

// A parameterised capability filled in; empty when the terminal lacks it.
std::string filled(const std::string& format, int a, int b = 0) {
  return format.empty() ? std::string() : unpadded(tiparm(format.c_str(), a, b));
}

int number(const char* name) {
  // An absent number comes back negative and counts as 0.
  int n = tigetnum(name);
  return n > 0 ? n : 0;
}

}  // namespace

std::string TermCaps::moveTo(int row, int col) const {
  return filled(cupFormat, row, col);
}

std::string TermCaps::wholeScrollRegion(int rows) const {
  // Rows count from 0, so 25 rows give the region 0 to 24.
  return filled(csrFormat, 0, rows - 1);
}

TermCaps loadTermCaps(const char* term, int fd) {
  int err = 0;
  // Given err, setupterm returns a failure instead of ending the program.
  if (setupterm(term, fd, &err) != OK)
    throw TerminalUnusable(std::string("TERM=") + (term ? term : "") + " cannot be used");
  TermCaps c;
  c.cupFormat = pattern("cup");
  c.csrFormat = pattern("csr");
  std::string cuf = pattern("cuf"), setaf = pattern("setaf"), setab = pattern("setab");
  for (int i = 0; i < kRows * kCols && !c.cupFormat.empty(); ++i)
    c.cup[i] = c.moveTo(i / kCols, i % kCols);
  for (int r = 0; r < TermCaps::kTextRows && !c.cupFormat.empty(); ++r)
    c.rowStart.push_back(c.moveTo(r, 0));
  for (int n = 1; n < kCols; ++n) c.cuf[n] = filled(cuf, n);
  c.colours = tigetnum("colors");
  c.pairs = tigetnum("pairs");
  // colours is negative for a terminal without colour, which leaves these strings empty.
  for (int n = 0; n < 16 && n < c.colours; ++n) c.setaf[n] = filled(setaf, n);
  for (int n = 0; n < 8 && n < c.colours; ++n) c.setab[n] = filled(setab, n);
  if (const char* sgr = cap("sgr")) {
    for (int m = 0; m < 16; ++m) {
      // Mode 5, for example, is bold with reverse.
      bool bold = m & 1, blink = m & 2, reverse = m & 4, underline = m & 8;
      c.sgr[m] = unpadded(tiparm(sgr, 0, underline, reverse, blink, 0, bold, 0, 0, 0));
    }
  }
  using Field = std::string TermCaps::*;
  const std::pair<Field, const char*> plain[] = {
      {&TermCaps::sgr0, "sgr0"},   {&TermCaps::op, "op"},       {&TermCaps::bold, "bold"},
      {&TermCaps::blink, "blink"}, {&TermCaps::rev, "rev"},     {&TermCaps::smul, "smul"},
      {&TermCaps::smacs, "smacs"},
      {&TermCaps::rmacs, "rmacs"}, {&TermCaps::enacs, "enacs"}, {&TermCaps::acsc, "acsc"},
      {&TermCaps::rmam, "rmam"},   {&TermCaps::smam, "smam"},   {&TermCaps::clear, "clear"},
      {&TermCaps::civis, "civis"}, {&TermCaps::cnorm, "cnorm"}, {&TermCaps::smcup, "smcup"},
      {&TermCaps::rmcup, "rmcup"}, {&TermCaps::rmir, "rmir"},
  };
  for (const auto& [field, name] : plain) c.*field = str(name);
  // Without clear, the cursor goes to the first cell and ed erases from there on.
  if (c.clear.empty() && !c.cupFormat.empty()) c.clear = c.cup[0] + str("ed");
  c.bel = cap("bel") ? str("bel") : str("flash");
  c.ich1 = cap("ich1") ? str("ich1") : filled(pattern("ich"), 1);
  c.describedRows = number("lines");
  c.describedCols = number("cols");
  c.am = tigetflag("am") > 0;
  c.xenl = tigetflag("xenl") > 0;
  c.msgr = tigetflag("msgr") > 0;
  // Freed before the check below, so that its throw leaves no description behind.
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
