/*
 * Draws the dialog once, then walks through ten fields, nine for the three windows and one for the
 * page break. A field edits the shared block directly and redraws its own line. PRINTATTR
 * therefore copies the three members on entry and puts them back on cancel. The completion that
 * runField returns decides which field comes next.
 */
#include "overlay3/print_attributes.h"

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/pad.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/help_topics.h"
#include "editor-shared/print_names.h"
#include "runtime/screen.h"
#include "screen/choice_field.h"
#include "screen/color_schemes.h"
#include "screen/picklist.h"
#include "screen/picture.h"
#include "screen/prompt_lines.h"
#include "screen/shortlist.h"

namespace orv {
namespace {

constexpr int kFieldCol = 25, kPopRow = 10, kPopCol = 50;
constexpr int kPageBreakField = 10;

// The dialog; each window's pitch, attribute and tag and the page break are put in.
constexpr std::string_view kPicture[] = {
    "╔═══════════════════════════╡ Print Attributes ╞═══════════════════════════╗",
    "╟┬────────────────────────────────────────────────────────────────────────┬╢",
    "║│ Header Text:                                                           │║",
    "║│ ───────────                                                            │║",
    "║│ Print pitch:                                                           │║",
    "║│ Print attribute:                                                       │║",
    "║│ Paragraph tag:                                                         │║",
    "╟┼────────────────────────────────────────────────────────────────────────┼╢",
    "║│ Line Item Text:                                                        │║",
    "║│ ──────────────                                                         │║",
    "║│ Print pitch:                                                           │║",
    "║│ Print attribute:                                                       │║",
    "║│ Paragraph tag:                                                         │║",
    "╟┼────────────────────────────────────────────────────────────────────────┼╢",
    "║│ Footer Text:                                                           │║",
    "║│ ───────────                                                            │║",
    "║│ Print pitch:                                                           │║",
    "║│ Print attribute:                                                       │║",
    "║│ Paragraph tag:                                                         │║",
    "║│ Send page break?                                                       │║",
    "╟┴────────────────────────────────────────────────────────────────────────┴╢",
    "║                                                                          ║",
    "╚══════════════════════════════════════════════════════════════════════════╝",
};

// Screen row of the pitch line of window w; the attribute and the tag follow it.
int pitchRow(int w) {
  // Window 2 starts at 7 + 6 = 13. That is the picture's row 5 + 6 = 11, moved down 2 because the
  // picture is drawn from row 3, so this formula and the one in drawScreen must change together.
  return 7 + 6 * (w - 1);
}

void drawScreen(const VxState& S) {
  SETCLR(clr::Menu);
  Picture picture(kPicture);
  for (int w = 1; w <= kWindows; ++w) {
    const int pitch = 5 + 6 * (w - 1);  // the pitch line of window w in the picture
    // Picture column 23, drawn from screen column 3, lands on column 25, which is kFieldCol.
    picture.put(pitch, 23, PADR(PITCHNAME(S.WPRINT[w]), 20))
        .put(pitch + 1, 23, PADR(ATTRNAME(S.WPRINT[w]), 20))
        .put(pitch + 2, 23, PADR(S.WTAG[w], 30));
  }
  picture.put(20, 23, PRTOPTTEXT(S.PRTOPT)).draw(3, 3);
}

// Field f of the dialog (1-9 the pickers of the three windows, 10 the page break); returns
// its completion.
FieldExit runField(VxState& S, int f) {
  if (f == kPageBreakField) {
    PROMPT(3, 3, "Send Page Break after Footer?|Esc=Done");
    const Choice c = CHOICEL(22, kFieldCol, 3, PopUp{17, 54, 2, kMessageStyle, "Send Page Break"},
                             rtrim(PRTOPTTEXT(S.PRTOPT)), "Yes,No", vxtopic::PageBreak);
    // The choice number itself is stored as one byte, so Yes becomes chr(1) and No chr(2), as
    // PRTOPTTEXT reads them; reordering the list would swap their meaning.
    S.PRTOPT = std::string(1, static_cast<char>(c.index));
    return c.code;
  }
  // A window has three fields: f = 5 gives w = 4 / 3 + 1 = 2, kind = 4 % 3 = 1 and row = 13 + 1 =
  // 14, the attribute of the line items. Kind 0 is the pitch, 2 the tag.
  const int w = (f - 1) / 3 + 1, row = pitchRow(w) + (f - 1) % 3, kind = (f - 1) % 3;
  // The pickers show fewer columns than the screen gives the value: nothing of a longer value
  // may stay beside the item they show.
  const int shown = kind == 2 ? 30 : 20;
  SETCLR(clr::Menu);
  PRINTAT(row, kFieldCol, std::string(shown, ' '));
  FieldExit done;
  if (kind == 2) {
    done = PICKTAG(S, row, kFieldCol, kPopRow, kPopCol, S.WTAG[w]);
  } else {
    // Pitch and attribute are both read from the one number in WPRINT, so either picker gets the
    // whole code and the whole result is stored back.
    int code = S.WPRINT[w];
    done = kind == 0 ? PICKPITCH(row, kFieldCol, kPopRow, kPopCol, code)
                     : PICKATTR(row, kFieldCol, kPopRow, kPopCol, code);
    S.WPRINT[w] = code;
  }
  const std::string value = kind == 0   ? PITCHNAME(S.WPRINT[w])
                            : kind == 1 ? ATTRNAME(S.WPRINT[w])
                                        : S.WTAG[w];
  // The value is drawn again from the block, which also restores it after the blanking above when
  // the picker changed nothing.
  SETCLR(clr::Menu);
  PRINTAT(row, kFieldCol, PADR(value, shown));
  return done;
}

}  // namespace

std::string PRTOPTTEXT(const std::string& prtopt) {
  return prtopt == "\x01" ? "Yes" : prtopt == "\x02" ? "No " : "   ";
}

void PRINTATTR(VxState& S) {
  const Arr1<int, kWindows> print = S.WPRINT;
  const Arr1<std::string, kWindows> tag = S.WTAG;
  const std::string prtopt = S.PRTOPT;
  drawScreen(S);
  int f = 1;
  for (;;) {
    const FieldExit done = runField(S, f);
    if (done == FieldExit::Previous) {
      if (f > 1) --f;
      continue;
    }
    // Esc in a field, or a completion other than Previous on the page break, goes on to the save
    // box; other completions move one field forward.
    if (done != FieldExit::Escaped && f < kPageBreakField) {
      ++f;
      continue;
    }
    PROMPT(3, 3, "Esc=Back up");
    const int c =
        BOUNCEL(14, 32, kMessageStyle, "", "Save changes,Cancel changes", vxtopic::SaveChanges, "");
    if (c == 1) {
      S.DIRTY = -1;
      return;
    }
    if (c == 2) {
      S.WPRINT = print, S.WTAG = tag, S.PRTOPT = prtopt;
      return;
    }
    // Neither item was chosen: the edits stay in the block and editing starts over at field 1,
    // with the entry copies still there for a later cancel.
    f = 1;
  }
}

}  // namespace orv
