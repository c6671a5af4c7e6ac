/*
 * Lays out the three stacked canvas windows on the screen and paints their title bars, text lines
 * and data elements, all from the shared VxState. WINLAYOUT has to run before the drawing
 * functions, since it fixes the rows, visible heights and view width they read; WINSTATE sets the
 * states their colours follow. Canvas positions become screen positions by taking off the scroll,
 * WPOS(w, 1) lines and HPOS(1) columns. Text paints over elements, so DRAWELEM comes after
 * DRAWTEXT or DRAWLINE.
 */
#include "editor-shared/canvas_windows.h"

#include <algorithm>
#include <cmath>

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/pad.h"
#include "editor-shared/print_names.h"
#include "forms/element.h"
#include "runtime/screen.h"
#include "screen/color_schemes.h"
#include "screen/prompt_lines.h"

namespace orv {

void WINLAYOUT(VxState& S) {
  S.MAXCOL = kMaxCol;
  if (S.RESWIN == 1) {
    S.LEFTCOL = 21, S.VIEWW = 60;
  } else {
    S.LEFTCOL = 1, S.VIEWW = 80;
  }
  S.WINLEN[1] = S.HDRLINES, S.WINLEN[2] = S.ITEMLINES, S.WINLEN[3] = S.FTRLINES;
  int total = 0, used = 0;
  for (int w = 1; w <= kWindows; ++w) {
    S.WINLEN[w] = std::clamp(S.WINLEN[w], 0, kMaxLines);
    total += S.WINLEN[w];
    if (S.WINLEN[w] > 0) ++used;
  }
  if (total <= kWinAreaLines) {
    for (int w = 1; w <= kWindows; ++w) S.WINVIS[w] = S.WINLEN[w];
  } else {
    // Share the area by each window's part of the page, then even it out to exactly 18
    // lines. An estimate never exceeds the window itself (a page shorter than its windows).
    int page = S.PAGELINES > 0 ? S.PAGELINES : total;
    // The + 1 in the estimate gives each used window one line in advance, so those lines come off
    // the area first. Lengths 10, 20, 10 without PAGELINES give area 15 and estimates 4, 8, 4, sum
    // 16.
    int area = kWinAreaLines - used, sum = 0;
    for (int w = 1; w <= kWindows; ++w) {
      int est =
          S.WINLEN[w] > 0 ? static_cast<int>(std::floor(double(S.WINLEN[w]) * area / page)) + 1 : 0;
      S.WINVIS[w] = std::min<int>(est, S.WINLEN[w]);
      sum += S.WINVIS[w];
    }
    constexpr int order[] = {2, 1, 3};
    // Moves one line at a time, window 2 first: 4, 8, 4 becomes 5, 9, 4. It ends because total is
    // above 18, so some window can still grow, and because three windows of kMinSqueezed lines
    // make just 18, so a larger sum has one to shrink. Raising kMinSqueezed alone could make it
    // endless.
    for (int i = 0; sum != kWinAreaLines; i = (i + 1) % 3) {
      int w = order[i];
      if (sum < kWinAreaLines && S.WINVIS[w] < S.WINLEN[w]) {
        ++S.WINVIS[w], ++sum;
      } else if (sum > kWinAreaLines && S.WINVIS[w] > kMinSqueezed) {
        --S.WINVIS[w], --sum;
      }
    }
  }
  S.WINROW[1] = kWinAreaTop;
  // The + 1 is the title bar, which a window without lines keeps too.
  S.WINROW[2] = S.WINROW[1] + S.WINVIS[1] + 1;
  S.WINROW[3] = S.WINROW[2] + S.WINVIS[2] + 1;
  for (int w = 1; w <= kWindows; ++w) {
    for (int L = 1; L <= kMaxLines; ++L) {
      std::string& t = S.TEXT(w, L + 1);
      if (L <= S.WINLEN[w]) {
        if (t.size() != static_cast<size_t>(S.MAXCOL)) t = PADR(t, S.MAXCOL);
      } else {
        // A window made longer again later thus gets blank lines, not its former text.
        t.clear();
      }
    }
    // Lines scrolled off the top, then the cursor's line within the window, counted from 1.
    S.WPOS(w, 1) = 0, S.WPOS(w, 2) = 1;
  }
  S.HPOS[1] = 0, S.HPOS[2] = 1;
}

void WINSTATE(VxState& S) {
  for (int w = 1; w <= kWindows; ++w) S.WSTATE[w] = 2;
  // With CURWIN out of range no window is current, and CURGRP becomes 1.
  if (S.CURWIN >= 1 && S.CURWIN <= kWindows) S.WSTATE[S.CURWIN] = 1;
  S.CURGRP = S.CURWIN == kItemWin ? 2 : 1;
}

void WINTITLES(VxState& S) {
  S.WDESC[1] = "Header = " + LINETEXT(S.HDRLINES);
  S.WDESC[2] = "Items = " + LINETEXT(S.ITEMLINES) + "/record";
  S.WDESC[3] = "Footer = " + LINETEXT(S.FTRLINES);
}

void RULERINIT(VxState& S) {
  S.RULER[1] = plainRuler();
  std::string n;
  for (int k = 1; k <= kMaxCol / 10; ++k) {
    std::string num = std::to_string(k * 10);
    // Ten characters a round, so the closing bar stands in the numbered column itself. The number
    // has three places: kMaxCol must stay below 1000.
    n += cp437("    │ ") + std::string(3 - num.size(), ' ') + num + cp437("│");
  }
  S.RULER[2] = n;
}

namespace {

// Schemes by window state: title, text, data element, field-name overhang.
int titleScheme(const VxState& S, int w) {
  return 2 * S.WSTATE[w] - 1;
}
int textScheme(const VxState& S, int w) {
  return 2 * S.WSTATE[w];
}
int dataScheme(const VxState& S, int w) {
  return 2 * S.WSTATE[w] + 8;
}
int overScheme(const VxState& S, int w) {
  return 2 * S.WSTATE[w] + 9;
}

// The VIEWW characters of a canvas line from column HPOS(1) + 1.
std::string viewPart(const VxState& S, std::string_view line) {
  // The min keeps substr in range when the view starts beyond the line's end; the result is then
  // all blanks.
  return PADR(line.substr(std::min<size_t>(static_cast<size_t>(S.HPOS[1]), line.size())), S.VIEWW);
}

// The view's part of canvas text starting at canvas column first (1-based) at screen row row:
// the characters that fall inside the view, each at its own screen column.
void putClipped(const VxState& S, int row, int first, std::string_view text) {
  // With HPOS(1) 10, VIEWW 60 and LEFTCOL 21, eight characters from column 8 give lo 11 and hi 15:
  // the last five are printed from screen column 21.
  int lo = std::max(first, S.HPOS[1] + 1);
  int hi = std::min<int>(first + static_cast<int>(text.size()) - 1, S.HPOS[1] + S.VIEWW);
  if (lo > hi) return;
  PRINTAT(row, S.LEFTCOL + lo - S.HPOS[1] - 1,
          text.substr(static_cast<size_t>(lo - first), static_cast<size_t>(hi - lo + 1)));
}

// One line of an element: data part, then the overhang when wanted; width decides visibility.
void drawElemLine(const VxState& S, int w, int line, int col, int width, std::string_view data,
                  std::string_view over) {
  int top = S.WPOS(w, 1);
  if (line < top + 1 || line > top + S.WINVIS[w]) return;
  if (col + width - 1 < S.HPOS[1] + 1 || col > S.HPOS[1] + S.VIEWW) return;
  int row = S.WINROW[w] + line - top;
  SETCLR(dataScheme(S, w));
  putClipped(S, row, col, data);
  if (!over.empty()) {
    SETCLR(overScheme(S, w));
    putClipped(S, row, col + static_cast<int>(data.size()), over);
  }
}

}  // namespace

void DRAWTITLE(const VxState& S, int w) {
  SETCLR(titleScheme(S, w));
  const std::string& d = S.WDESC[w];
  int len = static_cast<int>(d.size());
  std::string bar;
  if (len >= S.VIEWW - 2) {
    bar = PADR(" " + d, S.VIEWW);
  } else {
    bar.assign(static_cast<size_t>(S.VIEWW), S.WSTATE[w] == 1 ? ' ' : cp437("░")[0]);
    // Centres the title with a blank on either side: 20 characters in a view of 80 give p 29, so
    // the text itself starts at column 30.
    int p = static_cast<int>(std::nearbyint(S.VIEWW / 2.0 - len / 2.0 - 1));
    // A title of 57 characters in a view of 60 rounds to 0, and p - 1 would then lie outside the
    // bar.
    p = std::max(p, 1);
    bar.replace(static_cast<size_t>(p - 1), static_cast<size_t>(len + 2), " " + d + " ");
    bar.resize(static_cast<size_t>(S.VIEWW));
  }
  PRINTAT(S.WINROW[w], S.LEFTCOL, bar);
}

void DRAWTEXT(const VxState& S, int w) {
  if (S.WINVIS[w] == 0) return;
  SETCLR(textScheme(S, w));
  int row = S.WINROW[w] + 1;
  for (int a = 1; a <= S.WINVIS[w]; ++a) {
    int L = S.WPOS(w, 1) + a;
    // The loop does not step row itself; it changes only through PROW.
    PROW(row, S.LEFTCOL, viewPart(S, S.TEXT(w, L + 1)));
  }
}

void DRAWLINE(const VxState& S, int w) {
  if (S.WINVIS[w] == 0) return;
  SETCLR(textScheme(S, w));
  PRINTAT(S.WINROW[w] + S.WPOS(w, 2), S.LEFTCOL,
          viewPart(S, S.TEXT(w, S.WPOS(w, 1) + S.WPOS(w, 2) + 1)));
}

void DRAWELEM(const VxState& S, int w, std::string_view elem, int overhang) {
  Elem e = parseElem(elem);
  int n = static_cast<int>(e.name.size()), p = std::max(e.printLen, 0);
  // A name shorter than the print length is filled with blanks to show the field's full width; a
  // longer one is split, 10 characters at print length 6 into 6 of data and 4 of overhang.
  std::string shown = e.name.size() < static_cast<size_t>(p) ? PADR(e.name, p) : e.name;
  std::string_view data = std::string_view(shown).substr(0, static_cast<size_t>(p));
  std::string_view over = overhang != 0 ? std::string_view(shown).substr(data.size()) : "";
  drawElemLine(S, w, e.line, e.col, std::max(n, p), data, over);
  if (e.type != "CV") return;
  // The following parts of a vertical combined field, as blank blocks one below another.
  int g = w == kItemWin ? 2 : 1;
  // Guards the table lookup below; the field's first part is already drawn by then.
  if (e.fieldNo < 1 || e.fieldNo > kMaxCombined) return;
  const std::string& def = S.CF(g + 2, e.fieldNo);
  int line = e.line;
  for (int k = 0; k < 12; ++k) {
    int len = getI16(def, static_cast<size_t>(3 + 2 * k));
    // An unused part takes up no line: lengths 10, 0, 8 put two blocks on the next two lines.
    if (len <= 0) continue;
    std::string block(static_cast<size_t>(std::min(len, kMaxCol)), ' ');
    drawElemLine(S, w, ++line, e.col, len, block, "");
  }
}

}  // namespace orv
