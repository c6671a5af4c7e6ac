#include "overlay1/set_colors.h"

#include <array>
#include <optional>

#include "base/cp437.h"
#include "base/pad.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/help_topics.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "screen/calc.h"
#include "screen/color_schemes.h"
#include "screen/picklist.h"
#include "screen/prompt_lines.h"
#include "screen/shortlist.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

// The colour screen: box at (3, 3), 75 columns, prompt line on row 24.
constexpr int kBoxRow = 3, kBoxCol = 3, kBoxWidth = 75;
constexpr int kLabelEnd = 25, kArrowCol = 27, kNamesCol = 30, kSampleCol = 62;
constexpr int kScreenFg = 0, kScreenBg = 7;
// The picker is opened at column 1, framed in red, text yellow on black.
constexpr int kPickCol = 1, kPickFrameBg = 4, kPickTextFg = 14, kPickTextBg = 0;

// One line of the colour screen, in cursor order.
struct Line {
  int row, scheme;
  const char* label;  // as shown, right-aligned to kLabelEnd
  const char* name;   // title of the picker
};
constexpr std::array<Line, kSchemes> kLines{{
    {5, 1, "Active title:", "Active title"},
    {6, 2, "text:", "Active text"},
    {7, 10, "data field:", "Active data field"},
    {8, 11, "field name:", "Active field name"},
    {10, 3, "Inactive title:", "Inactive title"},
    {11, 4, "text:", "Inactive text"},
    {12, 12, "data field:", "Inactive data field"},
    {13, 13, "field name:", "Inactive field name"},
    {15, 6, "Menu:", "Menu"},
    {17, 7, "Ruler:", "Ruler"},
    {18, 8, "Ruler cursor:", "Ruler cursor"},
    {20, 5, "Resource window:", "Resource window"},
    {21, 9, "Error windows:", "Error windows"},
}};
constexpr int kInactiveTitleLine = 5;

void drawSamples() {
  for (int l = 1; l <= kSchemes; ++l) {
    const Line& line = kLines[l - 1];
    ColorPair p = GETCLR(line.scheme);
    COLORS(kScreenFg, kScreenBg);
    PRINTAT(line.row, kNamesCol, PADR(CLRNAME(p.fg), 13) + " on " + PADR(CLRNAME(p.bg), 13));
    const std::string fill(2, l == kInactiveTitleLine ? char(176) : ' ');
    SETCLR(line.scheme);
    PRINTAT(line.row, kSampleCol, fill + " Sample " + fill);
  }
}

void drawScreen() {
  COLORS(kScreenFg, kScreenBg);
  const std::string inner = cp437("║") + std::string(kBoxWidth - 2, ' ') + cp437("║");
  int row = kBoxRow;
  PROW(row, kBoxCol,
       cp437("╔══════════════════════════╡ Options: Set Colors ╞════════════════════════╗"));
  while (row < 23) PROW(row, kBoxCol, inner);
  PROW(row, kBoxCol,
       cp437("╟─────────────────────────────────────────────────────────────────────────╢"));
  PROW(row, kBoxCol, inner);
  std::string bottom = cp437("╚");
  for (int i = 0; i < kBoxWidth - 2; ++i) bottom += cp437("═");
  PROW(row, kBoxCol, bottom + cp437("╝"));
  for (const Line& line : kLines) {
    const std::string label = line.label;
    PRINTAT(line.row, kLabelEnd + 1 - static_cast<int>(label.size()), label);
  }
  drawSamples();
}

// Cursor loop of the colour screen; returns when the user leaves it with Esc.
void editLines() {
  int L = 1;
  PROMPT(kBoxRow, kBoxCol, "Esc=Done|Enter=Change color|~U=Cursor up|~D=Cursor down");
  HelpTopic topic(vxtopic::Colours);
  for (;;) {
    const Line& line = kLines[L - 1];
    COLORS(23, 0);
    PRINTAT(line.row, kArrowCol, "->");
    const Key key = GETKEY();
    COLORS(kScreenFg, kScreenBg);
    PRINTAT(line.row, kArrowCol, "  ");
    if (key.scan() == scan::Up) {
      if (L > 1) --L;
    } else if (key.scan() == scan::Down) {
      if (L < kSchemes) ++L;
    } else if (key.ch() == kEnter) {
      ColorPair p = GETCLR(line.scheme);
      CLRPICK(line.name, kPickCol, p.fg, p.bg, kPickFrameBg, kPickTextFg, kPickTextBg);
      PUTCLR(line.scheme, p.fg, p.bg);
      drawSamples();
    } else if (key.ch() == kEsc) {
      return;
    } else {
      BEEP();
    }
  }
}

// The picker's two columns: the foreground names 0-15 and the background names 0-7.
struct PickColumn {
  int offset;  // of the entries from the frame's column
  int width;   // highlighted cells of an entry
  int last;    // highest index
  const char* hot;
};
constexpr PickColumn kForeColumn{1, 15, 15, "BBGCRMBLDLLLLLYW"};
constexpr PickColumn kBackColumn{17, 14, 7, "BBGCRMBL"};
constexpr int kFirstEntryRow = 5, kHeaderRow = 3, kHeaderCells = 12;

void paintCells(int row, int col, int n, int fg, int bg) {
  COLORS(fg, bg);
  CURSOR(row, col);
  PAINT(n);
}

// The picker's frame: a double line in black on frameBg with the title centred in the top.
void drawPickFrame(std::string_view title, int col, int frameBg) {
  COLORS(0, frameBg);
  std::string run;
  for (int i = 0; i < 28; ++i) run += cp437("═");
  const std::string seg = cp437("╡") + std::string(title.substr(0, 25)) + cp437("╞");
  const size_t at = static_cast<size_t>(15 - static_cast<int>(seg.size()) / 2 - 1);
  run.replace(at, std::min(seg.size(), run.size() - at), seg.substr(0, run.size() - at));
  PRINTAT(1, col, cp437("╔═") + run + cp437("═╗"));
  for (int r = 2; r <= 24; ++r) {
    PRINTAT(r, col, cp437("║"));
    PRINTAT(r, col + 31, cp437("║"));
  }
  std::string bottom = cp437("╚");
  for (int i = 0; i < 30; ++i) bottom += cp437("═");
  PRINTAT(25, col, bottom + cp437("╝"));
}

// The picker's fixed text inside the frame: both columns of names and the key help.
void drawPickText(int col, int textFg, int textBg) {
  COLORS(textFg, textBg);
  int row = 2;
  PROW(row, col + 1, std::string(30, ' '));
  PROW(row, col + 1, " Foreground      Background   ");
  PROW(row, col + 1, cp437("───────────────┬──────────────"));
  for (int n = 0; n <= 15; ++n) {
    std::string back = std::string(14, ' ');
    if (n <= 7) back = PADR(" " + CLRNAME(n), 14);
    if (n == 8) back = cp437("├──────────────");
    PROW(row, col + 1, PADR(" " + CLRNAME(n), 15) + (n == 8 ? "" : cp437("│")) + back);
  }
  PROW(row, col + 1, cp437("───────────────┴──────────────"));
  PROW(row, col + 1,
       " <" + std::string(1, char(24)) + ">,<" + std::string(1, char(25)) +
           ">=Select Color         ");
  PROW(row, col + 1,
       " <" + std::string(1, char(27)) + ">,<" + std::string(1, char(26)) +
           ">=Fore or BackGround   ");
  PROW(row, col + 1, " <Enter>=Done or <Esc>=Cancel ");
}

// The pair being chosen and how the picker shows it: the chosen entries lit, the column that
// has the keys with its header lit, the pair in the sample.
struct Picker {
  int col, textFg, textBg;
  int F, K;           // foreground and background
  bool back = false;  // the background column has the keys

  const PickColumn& column() const { return back ? kBackColumn : kForeColumn; }
  int& value() { return back ? K : F; }

  void entry(const PickColumn& c, int index, bool lit) const {
    paintCells(kFirstEntryRow + index, col + c.offset, c.width, lit ? textBg : textFg,
               lit ? textFg : textBg);
  }
  void headers() const {
    paintCells(kHeaderRow, col + kForeColumn.offset, kHeaderCells, back ? textFg : textBg,
               back ? textBg : textFg);
    paintCells(kHeaderRow, col + kBackColumn.offset, kHeaderCells, back ? textBg : textFg,
               back ? textFg : textBg);
  }
  void sample() const {
    static constexpr const char* lines[7] = {"",
                                             "    Sample    ",
                                             "      of      ",
                                             "  foreground  ",
                                             "      on      ",
                                             "  background  ",
                                             ""};
    COLORS(F, K);
    for (int i = 0; i < 7; ++i) PRINTAT(14 + i, col + 17, PADR(lines[i], 14));
  }
  void drawAll() const {
    entry(kForeColumn, F, true);
    entry(kBackColumn, K, true);
    headers();
    sample();
  }
  // The entry I becomes the chosen one of the column that has the keys.
  void choose(int I) {
    entry(column(), value(), false);
    value() = I;
    entry(column(), value(), true);
    sample();
  }
};

// The entry a key moves to from entry I of column c: Up and Down wrap round, Home and End, a
// letter the next entry with that hot letter. nullopt for a key that moves nowhere.
std::optional<int> pickMove(const PickColumn& c, int I, const Key& key) {
  if (key.isCharacter()) {
    const char letter = upperAscii(key.ch());
    for (int step = 1; step <= c.last; ++step) {
      int n = (I + step) % (c.last + 1);
      if (c.hot[n] == letter) return n;
    }
    return std::nullopt;
  }
  switch (key.scan()) {
    case scan::Up:
      return I == 0 ? c.last : I - 1;
    case scan::Down:
      return I == c.last ? 0 : I + 1;
    case scan::Home:
      return 0;
    case scan::End:
      return c.last;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string CLRNAME(int number) {
  static constexpr const char* names[16] = {
      "Black",     "Blue",          "Green",     "Cyan",       "Red",         "Magenta",
      "Brown",     "Light Gray",    "Dark Gray", "Light Blue", "Light Green", "Light Cyan",
      "Light Red", "Light Magenta", "Yellow",    "White"};
  return number >= 0 && number <= 15 ? names[number] : "** undefined **";
}

void CLRPICK(std::string_view title, int col, int& fg, int& bg, int frameBg, int textFg,
             int textBg) {
  const std::string saved = SCRSAVE();
  // Out-of-range colours start on the entry the screen would show for them.
  Picker p{col, textFg, textBg, fg & 15, bg & 7};
  drawPickFrame(title, col, frameBg);
  drawPickText(col, textFg, textBg);
  p.drawAll();
  for (;;) {
    const Key key = GETKEY();
    if (key.ch() == kEsc) break;
    if (key.ch() == kEnter) {
      fg = p.F, bg = p.K;
      break;
    }
    if (key.scan() == scan::Right || key.scan() == scan::Left) {
      p.back = key.scan() == scan::Right;
      p.headers();
      continue;
    }
    if (auto to = pickMove(p.column(), p.value(), key)) {
      p.choose(*to);
    } else {
      BEEP();
    }
  }
  SCRREST(saved);
}

void COLOREDIT() {
  std::array<ColorPair, kSchemes + 1> kept;
  for (int n = 1; n <= kSchemes; ++n) kept[n] = GETCLR(n);
  for (;;) {
    drawScreen();
    editLines();
    PROMPT(kBoxRow, kBoxCol, "Esc=Back up");
    int choice =
        BOUNCEL(18, 30, kMessageStyle, "", "Save changes,Cancel changes", vxtopic::Lists, "");
    if (choice == 0) continue;
    if (choice == 2)
      for (int n = 1; n <= kSchemes; ++n) PUTCLR(n, kept[n].fg, kept[n].bg);
    return;
  }
}

}  // namespace orv
