/*
 * Drives the help window with scripted keys on a headless display and checks the screens it draws.
 * The fixture writes a help file, names it and the help key with HELPINIT, and fills the screen
 * with a known pattern; a test then picks a topic with HELPCTX and lets GETKEY meet the key. Each
 * {dump} in a script writes the current screen to a file, which dumps() splits into rows. Dump
 * rows count from 0, so d[0][3] is screen row 4, the first text row of the window.
 */
#include "runtime/help.h"
#include "base/pad.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "base/bytes.h"
#include "base/cp437.h"
#include "runtime/headless.h"
#include "runtime/install.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "tests/runtime/tmpdir.h"

namespace orv {

class Help : public testing::Test {
 protected:
  void SetUp() override {
    loadInstall(
        t_.write("orvane.toml",
                 "[install]\nroot = \"C:\\\\ORVANE\"\ncompany = \"CO1\"\nstation = \"ST1\"\n"
                 "workdir = \"WORK\"\n[drives]\nC = \"c\"\n"));
    // Topic 3 has CRLF line ends and the later topics have LF, so the reader must cope with both
    // in one file.
    std::string text = "# help texts\r\n@topic 3 Menu bar\r\n";
    for (int i = 1; i <= 30; ++i) text += "menu line " + std::to_string(i) + " │ ─\r\n";
    // Lengths are chosen to pass the 66 text columns: 50 + 1 + 30 = 81 in topic 5, and 12 + 50 + 1
    // + 20 = 83 and 20 + 40 + 1 + 10 = 71 in topic 7.
    text +=
        "\n\n@topic 5\n" + std::string(50, 'a') + " " + std::string(30, 'b') + "\n@topic 6\nsix\n"
        "@topic 7\n  Enter     " + std::string(50, 'c') + " " + std::string(20, 'd') + "\n" +
        std::string(20, ' ') + std::string(40, 'e') + " " + std::string(10, 'f') + "\n";
    t_.write("c/orvane/help/vxhelp", text);
    HELPINIT(1, xkey(scan::F1), "C:\\ORVANE\\HELP\\VXHELP");
    dump_ = t_.path() + "/dump";
    // Something under the window to restore: every cell and attribute different.
    for (int r = 1; r <= kRows; ++r) {
      COLORS(r % 16, (r / 3) % 8);
      PRINTAT(r, 1, std::string(80, static_cast<char>('A' + r)));
    }
    // These calls set the colours and cursor last, after the pattern, so they are the state a
    // closed window has to bring back.
    COLORS(2, 5);
    CURON(9, 44);
    CURSOR(5, 6);
  }

  // The screens written by {dump}, each as 25 UTF-8 rows.
  std::vector<std::vector<std::string>> dumps() {
    std::ifstream in(dump_);
    std::vector<std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line)) {
      // A header line opens a new screen; lines ahead of the first header belong to none and are
      // dropped.
      if (line.starts_with("--- screen"))
        out.emplace_back();
      else if (!out.empty())
        out.back().push_back(line);
    }
    return out;
  }

  // Row text of a dump between two columns (1-based, inclusive), as CP437.
  static std::string cols(const std::string& utf8Row, int from, int to) {
    // Conversion comes first because CP437 has one byte per column, while a box character takes
    // three bytes in UTF-8 and would shift the cut. Columns 8 to 73 become substr(7, 66).
    return cp437(utf8Row).substr(from - 1, to - from + 1);
  }

  TempDir t_;
  std::string dump_;
};

TEST_F(Help, HelpKeyShowsScrollingWindowAndRestoresTheScreenExactly) {
  HELPCTX(Topic{3});
  // Held by value, so that drawing the window cannot change the snapshot.
  const ScreenState before = screen();
  setDisplay(HeadlessDisplay::fromScript(
      "x{F1}{dump}{Down}{dump}{PgDn}{dump}{End}{dump}{Home}{Up}{dump}{Esc}y", dump_));
  EXPECT_EQ(GETKEY(), charKey('x'));
  EXPECT_EQ(GETKEY(), charKey('y'));  // the help came and went inside this wait
  const ScreenState& after = screen();
  EXPECT_TRUE(after.cells == before.cells);
  EXPECT_EQ(after.attr, before.attr);
  EXPECT_EQ(after.cursorOn, before.cursorOn);
  EXPECT_EQ(after.curRow, before.curRow);
  EXPECT_EQ(after.outCol, before.outCol);

  auto d = dumps();
  ASSERT_EQ(d.size(), 5u);
  EXPECT_NE(d[0][2].find("Help: Menu bar"), std::string::npos) << d[0][2];
  EXPECT_EQ(cols(d[0][3], 6, 75),
            cp437("║ ") + PADR("menu line 1 " + cp437("│ ─"), 66) + cp437(" ║"));
  EXPECT_EQ(cols(d[0][20], 8, 20), "menu line 18 ");
  EXPECT_EQ(cols(d[0][20], 75, 75), cp437("↓"));            // more below
  EXPECT_EQ(cols(d[0][3], 1, 5), std::string(5, 'A' + 4));  // outside the window: untouched
  EXPECT_EQ(cols(d[1][3], 8, 19), "menu line 2 ");
  EXPECT_EQ(cols(d[1][3], 75, 75), cp437("↑"));
  // The last top line that still fills the window is 30 - 18 + 1 = 13.
  EXPECT_EQ(cols(d[2][3], 8, 20), "menu line 13 ");  // PgDn stops at the last page
  EXPECT_EQ(cols(d[3][20], 8, 20), "menu line 30 ");
  EXPECT_EQ(cols(d[3][20], 75, 75), cp437("║"));
  EXPECT_EQ(cols(d[4][3], 8, 19), "menu line 1 ");  // Home, and Up at the top stays
}

TEST_F(Help, LongLinesWrapAndTopicsEndAtTheNext) {
  HELPCTX(Topic{5});
  // {key:0,59} is F1 by number. The closing "." gives GETKEY a key to return once Esc has shut the
  // window.
  setDisplay(HeadlessDisplay::fromScript("{key:0,59}{dump}{Esc}.", dump_));
  GETKEY();
  auto d = dumps();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(cols(d[0][3], 8, 73), PADR(std::string(50, 'a'), 66));
  EXPECT_EQ(cols(d[0][4], 8, 73), PADR(std::string(30, 'b'), 66));
  // A blank row after the wrapped text shows that "six" from topic 6 did not run on into this one.
  EXPECT_EQ(cols(d[0][5], 8, 73), std::string(66, ' '));
}

TEST_F(Help, WrappedLinesKeepTheirColumn) {
  HELPCTX(Topic{7});
  setDisplay(HeadlessDisplay::fromScript("{key:0,59}{dump}{Esc}.", dump_));
  GETKEY();
  auto d = dumps();
  ASSERT_EQ(d.size(), 1u);
  // A wrapped rest goes under the column where its text began: 12 for the words after "Enter" and
  // its gap, 20 for the line that is merely indented.
  EXPECT_EQ(cols(d[0][3], 8, 73), PADR("  Enter     " + std::string(50, 'c'), 66));
  EXPECT_EQ(cols(d[0][4], 8, 73), PADR(std::string(12, ' ') + std::string(20, 'd'), 66));
  EXPECT_EQ(cols(d[0][5], 8, 73), PADR(std::string(20, ' ') + std::string(40, 'e'), 66));
  EXPECT_EQ(cols(d[0][6], 8, 73), PADR(std::string(20, ' ') + std::string(10, 'f'), 66));
}

// The help texts that come with the product are laid out to the window's 66 columns: a line
// the window has to break leaves a word alone on a line of its own.
TEST(HelpFiles, EveryLineFitsTheWindow) {
  for (const char* file : {"help/orvhelp.txt", "help/vxhelp.txt"}) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/" + file);
    ASSERT_TRUE(in) << file;
    std::string topic;
    for (std::string l; std::getline(in, l);) {
      if (l.starts_with("#")) continue;
      if (l.starts_with("@topic")) {
        topic = l;
        continue;
      }
      // Measured after conversion, since the limit is in columns and not in UTF-8 bytes.
      EXPECT_LE(cp437(l).size(), 66u) << file << ", " << topic << ": " << l;
    }
  }
}

TEST_F(Help, NoticesForMissingTopicAndFile) {
  struct Case {
    std::string file;
    Topic topic;
    std::string notice;
  } cases[] = {
      {"C:\\ORVANE\\HELP\\VXHELP", Topic{99}, "There is no help for topic 99."},
      {"C:\\ORVANE\\HELP\\NOFILE", Topic{3}, "The help file cannot be read:"},
      {"Q:\\HELP", Topic{3}, "The help file cannot be read:"},
  };
  for (const Case& c : cases) {
    // Starting without a dump file makes sure the one screen counted below comes from this case.
    std::filesystem::remove(dump_);
    HELPINIT(1, xkey(scan::F1), c.file);
    HELPCTX(c.topic);
    setDisplay(HeadlessDisplay::fromScript("{dump}{Esc}", dump_));
    // Opens the window directly, without the help key.
    SHOWHELP();
    auto d = dumps();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(rtrim(cols(d[0][3], 8, 73)), c.notice) << c.file;
  }
}

// The help key is an ordinary key when read raw or when HELPINIT got 0. Both scripts end after F1,
// so a window opened by mistake would find no Esc to close it.
TEST_F(Help, OffOrRawReadsPassTheKeyOn) {
  setDisplay(HeadlessDisplay::fromScript("{F1}", dump_));
  EXPECT_EQ(GETKEYRAW(), xkey(scan::F1));
  HELPINIT(0, xkey(scan::F1), "C:\\ORVANE\\HELP\\VXHELP");
  setDisplay(HeadlessDisplay::fromScript("{F1}", dump_));
  EXPECT_EQ(GETKEY(), xkey(scan::F1));
  EXPECT_FALSE(std::filesystem::exists(dump_));
}

}  // namespace orv
