#include "editor/vxedit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor-shared/form.h"
#include "editor/menu_bar.h"
#include "runtime/headless.h"
#include "tests/editor/vxrun.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

TEST(Vxedit, FirstScreenRowByRow) {
  VxRunner vx;
  VxResult r = vx.run("{dump}");
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_GE(r.dumps.size(), 1u) << r.err;
  const Dump& d = r.dumps[0];
  EXPECT_EQ(d.row(1),
            "  Form  Data  Options  Layout" + std::string(27, ' ') + "│ VANTORIX 6 │ F1=Help  ");
  EXPECT_EQ(d.row(2), "┌──────────────────┐┌" + repeat("┬", 59));
  EXPECT_EQ(d.row(3), "│ Header Files     │" + repeat("    │ ", 1) +
                          " 10│    │  20│    │  30│    │  40│"
                          "    │  50│    │  60│");
  EXPECT_EQ(d.row(4),
            "│ ────────────     │ Ins  Anchored │     Header = 6 lines     │ Line  1 Col   1 ");
  EXPECT_EQ(d.row(5), "│ ARJCHDR          │" + std::string(60, ' '));
  for (int r5 = 6; r5 <= 10; ++r5)
    EXPECT_EQ(d.row(r5), "│                  │" + std::string(60, ' '));
  EXPECT_EQ(d.row(11),
            "│                  │" + repeat("░", 17) + " Items = 1 line/record " + repeat("░", 20));
  EXPECT_EQ(d.row(12), "├──────────────────┤" + std::string(60, ' '));
  EXPECT_EQ(d.row(13),
            "│ Other Resources  │" + repeat("░", 20) + " Footer = 6 lines " + repeat("░", 22));
  EXPECT_EQ(d.row(14), "│ ───────────────  │" + std::string(60, ' '));
  EXPECT_EQ(d.row(15), "│ SYSTEM DEFAULTS  │" + std::string(60, ' '));
  for (int r6 = 16; r6 <= 19; ++r6)
    EXPECT_EQ(d.row(r6), "│                  │" + std::string(60, ' '));
  for (int r7 = 20; r7 <= 23; ++r7) EXPECT_EQ(d.row(r7), "│                  │" + repeat("▒", 60));
  EXPECT_EQ(d.row(24), "└──────────────────┘" + repeat("▒", 60));
  EXPECT_EQ(d.row(25), " Untitled, page 1" + std::string(49, ' ') + "(J/C Invoice) ");
  EXPECT_NE(d.head.find("cursor 5,21"), std::string::npos) << d.head;
}

// The editor and the stand-in overlay in a directory of their own, as installed programs are.
struct Bin {
  TempDir dir;
  explicit Bin(std::initializer_list<const char*> overlays) {
    namespace fs = std::filesystem;
    fs::copy_file(std::string(std::getenv("ORV_BIN")) + "/vxedit", dir.path() + "/vxedit");
    fs::path standin = fs::read_symlink("/proc/self/exe").parent_path() / "vxovl_standin";
    for (const char* name : overlays) fs::copy_file(standin, dir.path() + "/" + name);
  }
};

TEST(Vxedit, OverlayRoundTripKeepsTheForm) {
  Bin bin({"vxovl2"});
  VxRunner vx;
  // Type in the header (the page changes), go to the line-item window, Layout / Lines.
  VxResult r = vx.run("x{Esc}{A-l}{Enter}{dump}{A-f}{Up}{Enter}{dump}", bin.dir.path());
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_GE(r.dumps.size(), 2u) << r.err;
  const Dump& back = r.dumps[0];
  EXPECT_EQ(back.row(25), " Invoice B, page 2" + std::string(48, ' ') + "(J/C Invoice) ");
  EXPECT_EQ(back.row(12).substr(back.row(12).find("overlay")),
            "overlay ran FUNC 6" + std::string(42, ' '));
  EXPECT_NE(back.row(11).find("Ins  Anchored"),
            std::string::npos);  // the line-item window is current
  EXPECT_NE(back.row(5).find("x"), std::string::npos);
  // The page is still unsaved: quitting asks.
  EXPECT_TRUE(shows(r.dumps[1], "The current page is not saved"));
}

TEST(Vxedit, MissingOverlayIsReportedAndEditingGoesOn) {
  Bin bin({});
  VxRunner vx;
  VxResult r =
      vx.run("{A-o}{Enter}{Enter}{dump}{Esc}ab{dump}{A-f}{Up}{Enter}{Down}{Enter}", bin.dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_GE(r.dumps.size(), 2u) << r.err;
  EXPECT_TRUE(shows(r.dumps[0], "Unable to start VXOVL1.EXE"));
  EXPECT_EQ(r.dumps[1].row(5).substr(r.dumps[1].row(5).find("│", 3) + 3, 2), "ab");
}

// The window loop in process, from a form of the given line counts, until the keys run out.
struct Loop {
  VxState S;
  std::vector<int> windows;  // the window of each Esc
  Loop(int hdr, int item, int ftr, const std::string& keys) {
    MENUINIT();
    S.RESWIN = 1, S.INSMODE = -1, S.FORMNAME = "Untitled", S.PAGE = 1;
    DEFGEOM(S);
    S.HDRLINES = hdr, S.ITEMLINES = item, S.FTRLINES = ftr;
    CLEARFORM(S);
    setDisplay(HeadlessDisplay::fromScript(keys));
    try {
      WINLOOP(S);
    } catch (const KeysExhausted&) {
    }
  }
};

TEST(Vxedit, WindowLoopSkipsWindowsWithoutLines) {
  struct Case {
    int hdr, item, ftr, escapes, window;
  } cases[] = {
      {6, 1, 0, 2, 1},  // header, line item, header
      {0, 1, 0, 3, 2},  // only the line-item window
      {6, 1, 6, 2, 3},
      {0, 0, 6, 1, 3},
  };
  for (const Case& c : cases) {
    Loop l(c.hdr, c.item, c.ftr, std::string(static_cast<size_t>(c.escapes), '\x1b'));
    EXPECT_EQ(l.S.CURWIN, c.window) << c.hdr << "/" << c.item << "/" << c.ftr;
  }
  // No window with lines: a one-line header instead of a loop that never ends.
  Loop none(0, 0, 0, "\x1b\x1b");
  EXPECT_EQ(none.S.CURWIN, 1);
  EXPECT_EQ(none.S.HDRLINES, 1);
  EXPECT_EQ(none.S.WINVIS[1], 1);
}

// F3 before anything was typed: the cursor advances and the page counts as changed.
TEST(Vxedit, RepeatBeforeAnyTyping) {
  VxRunner vx;
  VxResult r = vx.run("{F3}{dump}{A-f}{Up}{Enter}{dump}");
  ASSERT_GE(r.dumps.size(), 2u) << r.err;
  EXPECT_NE(r.dumps[0].head.find("cursor 5,22"), std::string::npos) << r.dumps[0].head;
  EXPECT_EQ(r.dumps[0].row(5), "│ ARJCHDR          │" + std::string(60, ' '));
  EXPECT_TRUE(shows(r.dumps[1], "The current page is not saved"));
}

// The options file lies under the station directory cut at its first ".", and the next start
// takes the saved options.
TEST(Vxedit, SavedOptionsComeBackAtTheNextStart) {
  VxRunner vx;
  namespace fs = std::filesystem;
  std::string toml = vx.demo() + "/orvane.toml";
  std::string conf = readText(toml);
  conf.replace(conf.find("station = \"ST1\""), 15, "station = \"W01.X\"");
  writeText(toml, conf);
  fs::create_directories(vx.demo() + "/drives/C/ORVANE/W01");
  VxResult r = vx.run("{A-o}{A-r}{A-o}{A-f}{A-o}{A-s}{A-f}{Up}{Enter}");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string file = vx.demo() + "/drives/C/ORVANE/W01/VXCONFIG";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 512u);
  EXPECT_EQ(readText(file).substr(52, 6),
            std::string("\0\0\1\0\xff\xff", 6));  // RESWIN 0, OVERHANG 1, ANCHOR -1
  VxResult again = vx.run("{dump}");
  ASSERT_GE(again.dumps.size(), 1u) << again.err;
  EXPECT_EQ(again.dumps[0].row(2).substr(0, 9), "┌┬┬");  // no resource window
  EXPECT_EQ(again.dumps[0].row(5), std::string(80, ' '));
}

TEST(Vxedit, QuitWithoutChangesEnds) {
  VxRunner vx;
  VxResult r = vx.run("{A-f}{Up}{Enter}");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Vxedit, F1WithAPickedUpElementExplainsItsKeys) {
  VxRunner vx;
  // Data / Data Field, the first field: it follows the cursor until it is put down.
  VxResult r = vx.run("{A-d}{Enter}{Enter}{F1}{dump}{Esc}{Ins}{F1}{dump}");
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_GE(r.dumps.size(), 2u) << r.err;
  EXPECT_TRUE(shows(r.dumps[0], "Help: A picked-up data element"));
  EXPECT_TRUE(shows(r.dumps[0], "Del           drop it: the element is removed from the form"));
  EXPECT_TRUE(shows(r.dumps[1], "Help: Editing the form layout"));
}

// The page keys refuse while an element is carried, as the menu does: the element cannot
// leave its window, nor its page.
TEST(Vxedit, PageKeysRefuseWhileAnElementIsCarried) {
  VxRunner vx;
  // The demo form; JOB NAME on header line 5, column 32, picked up.
  const std::string pick = "{A-f}{Enter}{Enter}" + repeat("{Down}", 4) + repeat("{Right}", 31) +
                           "{C-Enter}";
  for (const char* key : {"{C-PgDn}", "{C-PgUp}"}) {
    SCOPED_TRACE(key);
    VxResult r = vx.run(pick + key + "{dump}{Enter}{Esc}{dump}{Ins}{dump}");
    ASSERT_EQ(r.dumps.size(), 4u) << r.err;
    EXPECT_TRUE(shows(r.dumps[0], "A data element is currently active."));
    EXPECT_FALSE(shows(r.dumps[1], "The current page is not saved."));
    EXPECT_TRUE(shows(r.dumps[1], "JOB NAME"));
    EXPECT_EQ(r.dumps[2].row(25).substr(0, 26), " JOB COST INVOICE, page 1 ");
  }
}

// A message window beeps at F1 as at every key but Esc, and stays.
TEST(Vxedit, F1InAMessageWindowBeeps) {
  VxRunner vx;
  VxResult r = vx.run("{A-d}{Up}{Enter}{dump}{F1}{dump}{Esc}{dump}");  // Totals in the header
  ASSERT_EQ(r.dumps.size(), 4u) << r.err;
  EXPECT_TRUE(shows(r.dumps[1], "Totals must be placed in the footer window."));
  EXPECT_FALSE(shows(r.dumps[1], "Help:"));
  EXPECT_EQ(r.dumps[1].beeps(), r.dumps[0].beeps() + 1);
  EXPECT_FALSE(shows(r.dumps[2], "Totals must be placed in the footer window."));
}

// Lines that cut off elements and text say how much and ask: backing up keeps the page as it
// was; removing takes the new counts, and the saved form then exports and imports whole.
TEST(Vxedit, LinesThatCutOffTheFormAsk) {
  VxRunner vx;
  const std::string toThree = "{A-f}{Enter}{Enter}{A-l}{Enter}{Enter}3{Enter}{Esc}{Enter}{dump}";
  VxResult kept = vx.run(toThree + "{Enter}{Esc}{Down}{Enter}{dump}");  // back up, then cancel
  ASSERT_EQ(kept.dumps.size(), 3u) << kept.err;
  EXPECT_TRUE(shows(kept.dumps[0], "9 data elements and 7 text lines fall outside:"));
  EXPECT_TRUE(shows(kept.dumps[0], "Back up (keep the lines)"));
  EXPECT_TRUE(shows(kept.dumps[1], "Header = 15 lines"));
  EXPECT_TRUE(shows(kept.dumps[1], "JOB NAME"));

  VxResult cut = vx.run(toThree + "{Down}{Enter}{dump}{A-f}s{Enter}{A-f}q{Enter}");
  EXPECT_EQ(cut.status, 0) << cut.err;
  ASSERT_EQ(cut.dumps.size(), 2u) << cut.err;
  EXPECT_TRUE(shows(cut.dumps[1], "Header = 3 lines"));
  EXPECT_FALSE(shows(cut.dumps[1], "JOB NAME"));
  const std::string env = "ORV_CONFIG=" + testing::quote(vx.demo() + "/orvane.toml") + " ";
  const std::string doc = vx.demo() + "/cut.toml";
  testing::Output out = testing::run(env + testing::quote(testing::bin("vxform")) +
                                     " export 'JOB COST INVOICE' -o " + testing::quote(doc));
  ASSERT_EQ(out.status, 0) << out.out;
  out = testing::run(env + testing::quote(testing::bin("vxform")) + " import " +
                     testing::quote(doc) + " --as CUT");
  EXPECT_EQ(out.status, 0) << out.out;
}

}  // namespace
}  // namespace orv
