/*
 * Pins the exact bytes ScreenWriter sends to a terminal, and checks the wording of the size notice
 * and the glyph and colour tables the writer is built with. writerFor loads a terminal description
 * and makes both tables under the wanted locale. The tests of changes() draw a whole screen first,
 * because an update depends on the colours and cursor the writer remembers from its last output;
 * only then is the update compared with the expected string.
 */
#include "runtime/screen_writer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "runtime/size_notice.h"

namespace orv {
namespace {

// Control bytes shown as \x1b and \xNN, so that a failure shows which sequence differs.
std::string visible(const std::string& s) {
  std::string r;
  // Unsigned, because where char is signed the UTF-8 bytes from 0x80 up would be negative and pass
  // the test for control bytes.
  for (unsigned char c : s) {
    if (c == 0x1b) {
      r += "\\x1b";
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      r += buf;
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

// A writer for the terminal type in the locale's character set (utf8) or in plain ASCII.
ScreenWriter writerFor(const char* term, bool utf8 = true) {
  // The locale holds while the tables are built and goes back to UTF-8 below, so that a plain
  // ASCII case leaves nothing behind for the next one.
  std::setlocale(LC_CTYPE, utf8 ? "C.UTF-8" : "C");
  TermCaps caps = loadTermCaps(term, -1);
  // Must stand before the return, which moves caps away: both tables are made from its fields.
  CellLooks looks{glyphTable(utf8, caps.acsc), colourTable(true, caps.colours, caps.pairs)};
  std::setlocale(LC_CTYPE, "C.UTF-8");
  return ScreenWriter(std::move(caps), std::move(looks));
}

// CP437 text (written as UTF-8) at row, col in attribute attr and print modes mode.
struct Put {
  int row, col;
  const char* text;
  unsigned char attr = 0x07;
  unsigned char mode = 0;
};

// Changes its own copy, so the caller still has the old screen to compare with.
Cells withText(Cells cells, const std::vector<Put>& puts) {
  for (const Put& p : puts) {
    // Converted first so that one byte is one cell: "╔═╗" is nine bytes in UTF-8 but three here.
    std::string cp = cp437(p.text);
    // Row and column count from 1: row 5, column 3 is cell (5 - 1) * 80 + 3 - 1 = 322. Nothing
    // clips, so text past column 80 would run on into the next row, and a Put must end within the
    // screen.
    for (size_t i = 0; i < cp.size(); ++i)
      cells[(p.row - 1) * kCols + p.col - 1 + static_cast<int>(i)] = {
          static_cast<unsigned char>(cp[i]), p.attr, p.mode};
  }
  return cells;
}

// One update after a whole blank screen was drawn: what changes, the cursor, the bytes sent.
struct Step {
  std::vector<Put> puts;
  Cursor cursor;
  const char* bytes;
};
struct WriterCase {
  const char* name;
  const char* term;
  bool utf8;
  std::vector<Step> steps;  // each on the screen the one before left
};

TEST(ScreenWriter, ChangesAsByteStrings) {
  // To read a case: 0x1e is yellow on blue, 14 and 1 in DOS numbers but 11 and 4 in ANSI ones,
  // hence 93 and 44. With eight colours yellow is 3 plus bold, hence 1, 33 and 44. In the gap case
  // b leaves the cursor in column 6 and c belongs in column 30, so the move is 24. A first step
  // sends its colours because whole() ends in the terminal's own; a later step in the same pair
  // sends only the move and the text.
  const WriterCase cases[] = {
      {"one changed cell",
       "xterm-256color",
       true,
       {{{{20, 70, "Z", 0x1e}}, {}, "\x1b[20;70H\x1b[93m\x1b[44mZ"}}},
      {"a run in one colour, then the same colours again",
       "xterm-256color",
       true,
       {{{{5, 3, "abc"}}, {}, "\x1b[5;3H\x1b[37m\x1b[40mabc"}, {{{9, 1, "d"}}, {}, "\x1b[9;1Hd"}}},
      {"a gap of one unchanged cell is written again, a longer one is a move right",
       "xterm-256color",
       true,
       {{{{5, 3, "a"}, {5, 5, "b"}, {5, 30, "c"}}, {}, "\x1b[5;3H\x1b[37m\x1b[40ma b\x1b[24Cc"}}},
      {"blink on alone; off only with a reset, which takes the colours",
       "xterm-256color",
       true,
       {{{{5, 3, "x", 0x1e}, {5, 4, "y", 0x9e}, {5, 5, "z", 0x1e}},
         {},
         "\x1b[5;3H\x1b[93m\x1b[44mx\x1b[5my\x1b(B\x1b[0m\x1b[93m\x1b[44mz"}}},
      {"DOS colours as ANSI colours: red and blue swapped, bright from the 90s",
       "xterm-256color",
       true,
       {{{{1, 1, "a", 0x43}, {1, 2, "b", 0x06}, {1, 3, "c", 0x7f}},
         {},
         "\x1b[1;1H\x1b[36m\x1b[41ma\x1b[33m\x1b[40mb\x1b[97m\x1b[47mc"}}},
      {"eight colours: bright is bold, black on black hides the character",
       "linux",
       true,
       {{{{1, 1, "A", 0x1e}, {1, 2, "B", 0x00}},
         {},
         "\x1b[1;1H\x1b[1m\x1b[33m\x1b[44mA\x1b[0;10m\x0f\x1b[37m\x1b[40m "}}},
      {"CP437 line drawing as UTF-8",
       "xterm-256color",
       true,
       {{{{2, 1, "╔═╗", 0x1f}, {3, 1, "║☺▒", 0x1f}},
         {},
         "\x1b[2;1H\x1b[97m\x1b[44m╔═╗\x1b[3;1H║☺▒"}}},
      {"CP437 line drawing from the terminal's set without UTF-8, switched off after",
       "xterm-256color",
       false,
       {{{{2, 1, "╔═A"}}, {}, "\x1b[2;1H\x1b[37m\x1b[40m\x1b(0lq\x1b(BA"},
        {{{3, 1, "│"}}, {}, "\x1b[3;1H\x1b(0x\x1b(B"}}},
      {"the cursor shown, moved, hidden",
       "xterm-256color",
       true,
       {{{}, {true, 10, 7}, "\x1b[10;7H\x1b[?12l\x1b[?25h"},
        {{{10, 7, "q", 0x1f}}, {true, 10, 8}, "\x1b[97m\x1b[44mq"},
        {{}, {true, 12, 1}, "\x1b[12;1H"},
        {{}, {false, 12, 1}, "\x1b[?25l"}}},
      {"the cursor kept on the screen",
       "xterm-256color",
       true,
       {{{}, {true, 30, 99}, "\x1b[25;80H\x1b[?12l\x1b[?25h"}}},
      {"bold and underline on as the terminal's modes, off only with a reset",
       "xterm-256color",
       true,
       {{{{4, 1, "b", 0x07, kBoldMode},
          {4, 2, "u", 0x07, kUnderlineMode},
          {4, 3, "x", 0x07, kBoldMode | kUnderlineMode},
          {4, 4, "n"}},
         {},
         "\x1b[4;1H\x1b[1m\x1b[37m\x1b[40mb\x1b(B\x1b[0;4m\x1b[37m\x1b[40mu\x1b[1mx"
         "\x1b(B\x1b[0m\x1b[37m\x1b[40mn"}}},
      {"a terminal without them shows the text plain",
       "vt52",
       true,
       {{{{4, 1, "bu", 0x07, kBoldMode | kUnderlineMode}}, {}, "\x1bY# bu"}}},
      {"the last cell with automatic margins off",
       "xterm-256color",
       true,
       {{{{25, 79, "UV"}}, {}, "\x1b[25;79H\x1b[37m\x1b[40mU\x1b[?7lV\x1b[?7h"}}},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One writer serves all steps of a case, since it carries colours and cursor from one to the
    // next; a new one keeps the cases apart.
    ScreenWriter w = writerFor(c.term, c.utf8);
    Cells shown{};
    // The returned bytes are not needed here. The call gives the writer a known screen, pen and
    // cursor to start from.
    w.whole(shown, {});
    for (const Step& s : c.steps) {
      Cells now = withText(shown, s.puts);
      EXPECT_EQ(visible(w.changes(shown, now, s.cursor)), visible(s.bytes));
      // The writer is handed the old screen each time, so it must be moved on to what was just
      // sent.
      shown = now;
    }
  }
}

TEST(ScreenWriter, NothingChangedSendsNothing) {
  ScreenWriter w = writerFor("xterm-256color");
  Cells cells = withText({}, {{3, 3, "Hello", 0x1e}});
  // "Hello" fills columns 3 to 7 and the cursor is set to column 8, so the update below asks for
  // what is already there, cells and cursor alike.
  w.whole(cells, {true, 3, 8});
  EXPECT_EQ(w.changes(cells, cells, {true, 3, 8}), "");
}

// The whole screen: cleared in the terminal's own colours, every cell written row by row, the
// last one without scrolling, the terminal left in its own colours.
TEST(ScreenWriter, WholeScreen) {
  ScreenWriter w = writerFor("xterm-256color");
  Cells cells = withText({}, {{2, 5, "Hi", 0x1e}});
  std::string expected = "\x1b[?25l\x1b[39;49m\x1b(B\x1b[m\x1b[H\x1b[2J\x1b[37m\x1b[40m";
  for (int r = 1; r <= kRows; ++r) {
    // Row 1 needs no move, as the clearing sequence has already gone to the top left corner.
    if (r > 1) expected += "\x1b[" + std::to_string(r) + ";1H";
    std::string row(kCols, ' ');
    // Four blanks, two letters and the 74 blanks left by substr(6) make 80 cells; colours are sent
    // only where the pair changes.
    if (r == 2) row = "    \x1b[93m\x1b[44mHi\x1b[37m\x1b[40m" + row.substr(6);
    // The first 79 blanks go out as usual, and automatic margins are off for the last one alone.
    if (r == kRows) row = row.substr(1) + "\x1b[?7l \x1b[?7h";
    expected += row;
  }
  expected += "\x1b[39;49m\x1b(B\x1b[m";
  EXPECT_EQ(visible(w.whole(cells, {})), visible(expected));
  // Drawn again after others wrote to the terminal: the cursor and the character set are set
  // again, as nothing is known of them.
  w.forget();
  std::string again = w.whole(cells, {});
  // Differs from the first drawing in the \x1b(B before the first blank. Only this opening is
  // compared, as the rows after it are checked above.
  const std::string start = "\x1b[?25l\x1b[39;49m\x1b(B\x1b[m\x1b[H\x1b[2J\x1b[37m\x1b[40m\x1b(B ";
  EXPECT_EQ(visible(again.substr(0, start.size())), visible(start));
}

// A terminal that scrolls when its last cell is written (no margin switch, no wrap delay)
// gets that cell one column early and pushed into the corner.
TEST(ScreenWriter, LastCellOnATerminalThatScrolls) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  TermCaps caps = loadTermCaps("xterm-256color", -1);
  caps.xenl = false;
  caps.rmam.clear();
  caps.smam.clear();
  ScreenWriter w(caps, {glyphTable(true, caps.acsc), colourTable(true, caps.colours, caps.pairs)});
  Cells shown{};
  w.whole(shown, {});
  Cells now = withText(shown, {{25, 79, "UV"}});
  // U is written in column 79, then V over it in the same column. Back in 79, inserting one blank
  // pushes V into column 80, and U is written again in the gap.
  EXPECT_EQ(visible(w.changes(shown, now, {})),
            visible("\x1b[25;79H\x1b[37m\x1b[40mU\x1b[25;79HV\x1b[25;79H\x1b[1@U"));
  caps.ich1.clear();  // nothing can write it: it is left alone
  ScreenWriter plain(caps,
                     {glyphTable(true, caps.acsc), colourTable(true, caps.colours, caps.pairs)});
  plain.whole(shown, {});
  EXPECT_EQ(visible(plain.changes(shown, withText(shown, {{25, 80, "V"}}), {})), "");
}

TEST(ScreenWriter, TextOfTheNotice) {
  ScreenWriter w = writerFor("xterm-256color");
  // Leaves the cursor shown and colours in use, so the notice has something to hide and reset.
  w.whole({}, {true, 1, 1});
  // The empty second line sends nothing; the third is reached by a move to row 3. The text stays
  // in the terminal's own colours.
  EXPECT_EQ(visible(w.text({"Line one", "", "Esc=Exit"})),
            visible("\x1b[?25l\x1b[39;49m\x1b(B\x1b[m\x1b[H\x1b[2JLine one\x1b[3;1HEsc=Exit"));
}

TEST(SizeNotice, BrokenAtBlanksToTheTerminal) {
  // A line takes as many words as fit: the first has 59 characters, and "lines;" would pass the 60
  // allowed.
  EXPECT_EQ(noticeLines(60, 20, false),
            (std::vector<std::string>{"This program needs a terminal of at least 80 columns and 25",
                                      "lines; this one has 60 columns and 20 lines. Please enlarge",
                                      "the window.", "", "Esc=Exit"}));
  std::vector<std::string> tiny = noticeLines(10, 3, true);
  ASSERT_EQ(tiny.size(), 3u);  // no room for the blank line or the way out
  for (const auto& l : tiny) EXPECT_LE(l.size(), 10u) << l;
  std::vector<std::string> leaving = noticeLines(40, 25, true);
  EXPECT_EQ(leaving.back(), "Esc=Exit (a question comes first: please");  // cut to the width
}

TEST(CellTables, GlyphsByLocaleAndTerminal) {
  // Pairs in the terminfo manner: a VT100 line-drawing code, then the character this terminal uses
  // for it. Here both are the same, so ╔ is sent as l with the alternate set on. With an empty
  // string the table falls back to ASCII such as + and |.
  const std::string xtermAcs = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  struct Case {
    const char* glyph;
    bool utf8;
    std::string acsc;
    std::string bytes;
    bool alt;
  } cases[] = {
      {"╔", true, xtermAcs, "╔", false},  {"☺", true, xtermAcs, "☺", false},
      {"╔", false, xtermAcs, "l", true},  {"▒", false, xtermAcs, "a", true},
      {"╔", false, "", "+", false},       {"│", false, "", "|", false},
      {"é", false, xtermAcs, "?", false}, {"A", false, "", "A", false},
  };
  for (const auto& c : cases) {
    std::setlocale(LC_CTYPE, c.utf8 ? "C.UTF-8" : "C");
    auto table = glyphTable(c.utf8, c.acsc);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // The CP437 byte is the index. Without the cast ╔, 0xC9, would be a negative index where char
    // is signed.
    const Glyph& g = table[static_cast<unsigned char>(cp437(c.glyph)[0])];
    EXPECT_EQ(g.bytes, c.bytes) << c.glyph << " utf8=" << c.utf8;
    EXPECT_EQ(g.alt, c.alt) << c.glyph << " utf8=" << c.utf8;
  }
}

TEST(CellTables, ColoursByTerminal) {
  // Example: 0x8c has bit 7 for blink, background 0 and foreground 12, bright red, which is 9 in
  // ANSI order. With eight colours 64 pairs leave none for black on black, so the cell is blanked
  // and its pen is 7 on 0; a 65th pair allows 0 on 0. Without colours both numbers are -1, and the
  // last flag of the pen marks a background other than black.
  struct Case {
    const char* what;
    bool colour;
    int colours, pairs;
    unsigned char attr;
    Pen pen;
    bool blank;
  } cases[] = {
      {"sixteen", true, 256, 65536, 0x1e, {11, 4, false, false, false}, false},
      {"sixteen, blinking", true, 256, 65536, 0x8c, {9, 0, false, true, false}, false},
      {"sixteen, black on black", true, 256, 65536, 0x00, {0, 0}, false},
      {"eight", true, 8, 64, 0x1e, {3, 4, true, false, false}, false},
      {"eight, black on black", true, 8, 64, 0x08, {7, 0, true, false, false}, true},
      {"eight with a pair left", true, 8, 65, 0x00, {0, 0}, false},
      {"none", false, 0, 0, 0x1e, {-1, -1, true, false, true}, false},
      {"none, black background", false, 0, 0, 0x07, {-1, -1}, false},
  };
  for (const auto& c : cases) {
    Look l = colourTable(c.colour, c.colours, c.pairs)[c.attr];
    EXPECT_EQ(l.pen, c.pen) << c.what;
    EXPECT_EQ(l.blank, c.blank) << c.what;
  }
}

}  // namespace
}  // namespace orv
