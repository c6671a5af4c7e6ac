/*
 * Edits the line counts of a page (total, header, footer, lines per record) beside a scaled sketch
 * of it. LINESDLG changes the counts in the state block directly and keeps the old values to
 * restore on cancel. After an entry it checks the range, clears counts that no longer fit and
 * calls PAGEDRAW, which takes its proportions from PAGEROWS and its record count from RECSPERPAGE.
 * Before a save, cutOffAgreed asks about whatever would fall outside the new windows.
 */
#include "overlay2/page_lines.h"

#include <algorithm>
#include <cmath>

#include "base/cp437.h"
#include "base/pad.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/form_check.h"
#include "editor-shared/help_topics.h"
#include "editor-shared/print_names.h"
#include "entry/entry_field.h"
#include "runtime/screen.h"
#include "screen/color_schemes.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/picture.h"
#include "screen/prompt_lines.h"
#include "screen/shortlist.h"

namespace orv {
namespace {

// The sketch is 16 rows high, kDrawRows for the three windows plus two borders and two rules, and
// fills screen rows 5 to 20.
constexpr int kDrawRows = 12, kMaxPage = 66, kFieldCol = 68;
constexpr int kBoxRow = 3, kBoxCol = 3, kPageCol = 6;

// The dialog; each line count is put in right-aligned in columns kValueCol and one after.
constexpr std::string_view kPicture[] = {
    "╔══════════════════════════╡ Report Layout: Lines ╞═══════════════════════╗",
    "║                                                                         ║",
    "║  ┌───────────────────────┐  ─────      ╔════════════════════════════╗   ║",
    "║  │                       │    │        ║                            ║   ║",
    "║  │                       │    │        ║  Lines per page:           ║   ║",
    "║  │                       │    │        ║                            ║   ║",
    "║  │                       │    │        ║                            ║   ║",
    "║  │                       │    │        ║  Lines in Header:          ║   ║",
    "║  │                       │    │        ║                            ║   ║",
    "║  │                       │    │        ║                            ║   ║",
    "║  │                       │             ║  Lines in Footer:          ║   ║",
    "║  │                       │    │        ║                            ║   ║",
    "║  │                       │    │        ║                            ║   ║",
    "║  │                       │    │        ║  Line items:               ║   ║",
    "║  │                       │    │        ║                            ║   ║",
    "║  │                       │    │        ║    Lines per record:       ║   ║",
    "║  │                       │    │        ║                            ║   ║",
    "║  └───────────────────────┘  ─────      ╚════════════════════════════╝   ║",
    "║                                                                         ║",
    "╠═════════════════════════════════════════════════════════════════════════╣",
    "║                                                                         ║",
    "╚═════════════════════════════════════════════════════════════════════════╝",
};
constexpr int kValueCol = 67;

void drawScreen(const VxState& S) {
  SETCLR(clr::Menu);
  Picture(kPicture)
      .put(5, kValueCol, RJUST(S.PAGELINES, 2))
      .put(8, kValueCol, RJUST(S.HDRLINES, 2))
      .put(11, kValueCol, RJUST(S.FTRLINES, 2))
      .put(16, kValueCol, RJUST(S.ITEMLINES, 2))
      .draw(kBoxRow, kBoxCol);
}

// Six lines make an inch, so 66 lines are 11 inches. The padding wipes the rest of a longer text
// shown before.
std::string inches(int lines) {
  return PADR("(" + INCHTEXT(lines / 6.0) + ")", 20);
}

// One numeric field: the value rounded into the count, whatever key ended the entry.
FieldExit enter(int row, Topic help, int& count) {
  double value = 0;
  const FieldExit code = NUMENTRY(row, kFieldCol, "###", count, value, help);
  // The clamp keeps the cast to int in range. In the default rounding mode halves go to the even
  // number: 2.5 becomes 2.
  count = static_cast<int>(std::clamp(std::nearbyint(value), -999.0, 999.0));
  return code;
}

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// New counts that leave elements or text beyond the last line of a window say how much and
// are taken only when the user agrees to lose it.
bool cutOffAgreed(const VxState& S) {
  // Indexed by window: 1 header, 2 line items, 3 footer; element 0 is a filler.
  const int lines[] = {0, S.HDRLINES, S.ITEMLINES, S.FTRLINES};
  const Outside out = OUTSIDE(S, lines);
  if (!out.any()) return true;
  std::string what;
  if (out.elements > 0) what = counted(out.elements, "data element", "data elements");
  if (out.elements > 0 && out.textLines > 0) what += " and ";
  if (out.textLines > 0) what += counted(out.textLines, "text line", "text lines");
  const bool one = out.elements + out.textLines == 1;
  PROMPT(kBoxRow, kBoxCol, "Esc=Back up");
  // Only the second item agrees; Esc counts as backing up. Nothing is removed here, the function
  // just asks.
  return BOUNCEL(9, 12, kMessageStyle,
                 what + (one ? " falls" : " fall") + " outside:",
                 "Back up (keep the lines),Remove what falls outside", vxtopic::CutOff,
                 "") == 2;
}

}  // namespace

PageRows PAGEROWS(int pageLines, int hdrLines, int ftrLines) {
  const int page = std::max(pageLines, 1);
  // Header and footer get their share of the 12 rows, rounded down, plus one for the title: 10
  // header lines on a 66-line page give 120 / 66 + 1 = 2 rows. The line items get the rest.
  PageRows r{hdrLines * kDrawRows / page + 1, 0, ftrLines * kDrawRows / page + 1};
  r.items = kDrawRows - r.header - r.footer;
  // PAGEDRAW prints three text rows for the line items, so they need at least 3. Page 60, header
  // 50 and footer 5 start as 11, -1 and 2 rows (header, items, footer) and end as 8, 3 and 1.
  // Header and footer stop at 1 row each, which leaves 10, so the loop ends.
  while (r.items <= 2) {
    if (r.header != 1) --r.header;
    if (r.footer != 1) --r.footer;
    r.items = kDrawRows - r.header - r.footer;
  }
  return r;
}

int RECSPERPAGE(int pageLines, int hdrLines, int ftrLines, int itemLines) {
  if (itemLines <= 0) return 0;
  // 66 - 10 - 6 leaves 50 lines; at 4 per record that is 12 records with 2 lines left over. A
  // header and footer longer than the page give 0.
  return std::max(0, pageLines - hdrLines - ftrLines) / itemLines;
}

void PAGEDRAW(const VxState& S) {
  const PageRows r = PAGEROWS(S.PAGELINES, S.HDRLINES, S.FTRLINES);
  const std::string blank = cp437("│                       │");
  const std::string rule = cp437("├───────────────────────┤");
  SETCLR(clr::ActiveText);
  int row = 5;
  PROW(row, kPageCol, cp437("┌───────────────────────┐"));
  PROW(row, kPageCol, cp437("│ Header = ") + PADR(LINETEXT(S.HDRLINES), 8) + cp437("     │"));
  // Starts at 1 because the title is already one of the window's rows; the line-item loop starts
  // at 3 for its three text rows.
  for (int i = 1; i < r.header; ++i) PROW(row, kPageCol, blank);
  PROW(row, kPageCol, rule);
  PROW(row, kPageCol, cp437("│ Line items            │"));
  PROW(row, kPageCol,
       cp437("│  ") + PADR(LINETEXT(S.ITEMLINES) + " per record", 19) + cp437("  │"));
  const int recs = RECSPERPAGE(S.PAGELINES, S.HDRLINES, S.FTRLINES, S.ITEMLINES);
  PROW(row, kPageCol, cp437("│  ") + PADR(RECTEXT(recs) + " per page", 19) + cp437("  │"));
  for (int i = 3; i < r.items; ++i) PROW(row, kPageCol, blank);
  PROW(row, kPageCol, rule);
  PROW(row, kPageCol, cp437("│ Footer = ") + PADR(LINETEXT(S.FTRLINES), 8) + cp437("     │"));
  for (int i = 1; i < r.footer; ++i) PROW(row, kPageCol, blank);
  PROW(row, kPageCol, cp437("└───────────────────────┘"));
  SETCLR(clr::Menu);
  PRINTAT(13, 32, PADR(LINETEXT(S.PAGELINES), 8));
  PRINTAT(8, 48, inches(S.PAGELINES));
  PRINTAT(11, 48, inches(S.HDRLINES));
  PRINTAT(14, 48, inches(S.FTRLINES));
}

bool LINESDLG(VxState& S) {
  // Entries write straight into the block, so "Cancel changes" depends on these copies.
  const int page = S.PAGELINES, hdr = S.HDRLINES, ftr = S.FTRLINES, items = S.ITEMLINES;
  drawScreen(S);
  PAGEDRAW(S);
  int field = 1;
  for (;;) {
    // Field 0 is the save question; 1 to 4 are page, header, footer and record lines. Esc, a
    // refused save or a declined cut-off leads back to field 1.
    if (field == 0) {
      PROMPT(kBoxRow, kBoxCol, "Esc=Back up");
      int pick = BOUNCEL(18, 30, kMessageStyle, "", "Save changes,Cancel changes",
                         vxtopic::SaveChanges, "");
      if (pick == 2) {
        S.PAGELINES = page, S.HDRLINES = hdr, S.FTRLINES = ftr, S.ITEMLINES = items;
        return false;
      }
      if (pick == 1) {
        if (S.HDRLINES + S.FTRLINES + S.ITEMLINES == 0)
          ERRMSG("No lines are defined. At least one window must have~at least one line defined.~");
        else if (cutOffAgreed(S))
          return true;
      }
      field = 1;
      continue;
    }
    FieldExit code = FieldExit::Accepted;
    if (field == 1) {
      PROMPT(kBoxRow, kBoxCol, "Please enter number of lines per page (Range: 1-66)|Esc=Done");
      code = enter(7, vxtopic::PageLines, S.PAGELINES);
      // The range is tested before the exit key is looked at, so even Esc does not leave a bad
      // number behind. The other three fields keep the same order.
      if (S.PAGELINES < 1 || S.PAGELINES > kMaxPage) {
        ERRMSG("Lines per page must be in range 1 through 66.~");
        continue;
      }
      // When the windows no longer fit the new page, all three counts go to 0, and the screen is
      // redrawn because their old values are still on it.
      if (S.HDRLINES + S.FTRLINES + S.ITEMLINES > S.PAGELINES) {
        S.HDRLINES = S.FTRLINES = S.ITEMLINES = 0;
        drawScreen(S);
      }
    } else if (field == 2) {
      const std::string P = std::to_string(S.PAGELINES);
      PROMPT(kBoxRow, kBoxCol,
             "Please enter number of lines in Header (Range: 0-" + P + ")|Esc=Done");
      code = enter(10, vxtopic::HeaderLines, S.HDRLINES);
      if (S.HDRLINES < 0 || S.HDRLINES > S.PAGELINES) {
        ERRMSG("Header may be a maximum of " + P + " line(s).~");
        continue;
      }
      // The count just entered stays and the later ones give way: with 10, 6 and 50 on a 66-line
      // page, a header of 11 makes 67, so footer and record lines become 0.
      if (S.HDRLINES + S.FTRLINES + S.ITEMLINES > S.PAGELINES) {
        S.ITEMLINES = S.FTRLINES = 0;
        drawScreen(S);
      }
    } else if (field == 3) {
      const int M = S.PAGELINES - S.HDRLINES;
      PROMPT(
          kBoxRow, kBoxCol,
          "Please enter number of lines in Footer (Range: 0-" + std::to_string(M) + ")|Esc=Done");
      code = enter(13, vxtopic::FooterLines, S.FTRLINES);
      if (S.FTRLINES < 0 || S.FTRLINES > M) {
        ERRMSG("Footer may be a maximum of " + std::to_string(M) + " line(s).~");
        continue;
      }
      if (S.HDRLINES + S.FTRLINES + S.ITEMLINES > S.PAGELINES) {
        S.ITEMLINES = 0;
        drawScreen(S);
      }
    } else {
      // The limit is what header and footer leave over, so this entry cannot push the sum past the
      // page and nothing has to be cleared.
      const int M = S.PAGELINES - S.HDRLINES - S.FTRLINES;
      PROMPT(
          kBoxRow, kBoxCol,
          "Please enter number of lines per Record (Range: 0-" + std::to_string(M) + ")|Esc=Done");
      code = enter(18, vxtopic::RecordLines, S.ITEMLINES);
      if (S.ITEMLINES < 0 || S.ITEMLINES > M) {
        ERRMSG("Lines per record may be a maximum of " + std::to_string(M) + " line(s).~");
        continue;
      }
    }
    // Must follow any drawScreen above, which paints the empty frame over the sketch.
    PAGEDRAW(S);
    if (code == FieldExit::Escaped) {
      field = 0;
    } else if (code == FieldExit::Previous) {
      field = std::max(1, field - 1);
    } else {
      // Wraps from the last field to the first: 4 % 4 + 1 = 1.
      field = field % 4 + 1;
    }
  }
}

}  // namespace orv
