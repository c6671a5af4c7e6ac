/*
 * Works out how the three canvas windows share the screen and prepares their states, titles and
 * ruler text in VxState. WINLAYOUT takes the line counts and RESWIN as input and puts scroll and
 * cursor back to the start, so a change of either shows only after it runs again.
 */
#include "editor-shared/vxwin.h"

#include <algorithm>
#include <cmath>

#include "editor-shared/vxpick.h"
#include "runtime/cp437.h"
#include "runtime/screen.h"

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
    S.WINLEN[w] = std::clamp<int16_t>(S.WINLEN[w], 0, kMaxLines);
    total += S.WINLEN[w];
    if (S.WINLEN[w] > 0) ++used;
  }
  if (total <= kWinAreaLines) {
    for (int w = 1; w <= kWindows; ++w) S.WINVIS[w] = S.WINLEN[w];
  } else {
    // Share the area by each window's part of the page, then even it out to exactly 18
    // lines. An estimate never exceeds the window itself (a page shorter than its windows).
    int page = S.PAGELINES > 0 ? S.PAGELINES : total;
    // One line per non-empty window is held back here and given out by the + 1 below. Windows of
    // 6, 20 and 6 lines with PAGELINES 0 get 3, 10 and 3, and the loop evens them out to 4, 11 and
    // 3.
    int area = kWinAreaLines - used, sum = 0;
    for (int w = 1; w <= kWindows; ++w) {
      int est = S.WINLEN[w] > 0
                    ? static_cast<int>(std::floor(double(S.WINLEN[w]) * area / page)) + 1
                    : 0;
      S.WINVIS[w] = static_cast<int16_t>(std::min<int>(est, S.WINLEN[w]));
      sum += S.WINVIS[w];
    }
    constexpr int order[] = {2, 1, 3};
    // Changes one line per turn, the items window first. Growing comes to an end because the
    // windows together hold more than 18 lines.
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
  // Each window has one title row above its text, hence the + 1.
  S.WINROW[2] = static_cast<int16_t>(S.WINROW[1] + S.WINVIS[1] + 1);
  S.WINROW[3] = static_cast<int16_t>(S.WINROW[2] + S.WINVIS[2] + 1);
  for (int w = 1; w <= kWindows; ++w) {
    for (int L = 1; L <= kMaxLines; ++L) {
      std::string& t = S.TEXT(w, L + 1);
      if (L <= S.WINLEN[w]) {
        if (t.size() != static_cast<size_t>(S.MAXCOL)) t = PADR(t, S.MAXCOL);
      } else {
        // Text beyond the new window length is discarded, not just hidden.
        t.clear();
      }
    }
    S.WPOS(w, 1) = 0, S.WPOS(w, 2) = 1;
  }
  S.HPOS[1] = 0, S.HPOS[2] = 1;
}

void WINSTATE(VxState& S) {
  for (int w = 1; w <= kWindows; ++w) S.WSTATE[w] = 2;
  if (S.CURWIN >= 1 && S.CURWIN <= kWindows) S.WSTATE[S.CURWIN] = 1;
  S.CURGRP = S.CURWIN == kItemWin ? 2 : 1;
}

void WINTITLES(VxState& S) {
  S.WDESC[1] = "Header = " + LINETEXT(S.HDRLINES);
  S.WDESC[2] = "Items = " + LINETEXT(S.ITEMLINES) + "/record";
  S.WDESC[3] = "Footer = " + LINETEXT(S.FTRLINES);
}

void RULERINIT(VxState& S) {
  std::string r(kMaxCol, cp437("┬")[0]);
  r.front() = cp437("┌")[0];
  r.back() = cp437("┐")[0];
  S.RULER[1] = r;
  std::string n;
  for (int k = 1; k <= kMaxCol / 10; ++k) {
    std::string num = std::to_string(k * 10);
    // Each piece is ten cells wide, "    │  10│" for k = 1, so the closing bar stands in the
    // column the number names.
    n += cp437("    │ ") + std::string(3 - num.size(), ' ') + num + cp437("│");
  }
  S.RULER[2] = n;
}

}  // namespace orv
