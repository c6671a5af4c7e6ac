/*
 * Tests loading a style sheet's tags into the editor block, checking the elements' tags against
 * them, and picking a sheet from a list. The fixture maps drive D to a temporary directory, where
 * each test writes its sheets as raw bytes before it calls the loader. The block S carries the
 * state between calls: the sheet name and directory go in, and the tag list, the element records
 * and the dirty mark come out. Keys must be recorded before a call that opens a window, and the
 * recorded screens then show what the user saw.
 */
#include "editor-shared/style_sheets.h"

#include "forms/element.h"
#include "runtime/install.h"
#include "tests/runtime/tmpdir.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

// A sheet: the 438-byte header, one 200-byte record per tag, then the NUL record unless the
// sheet is cut off without one.
std::string sheet(const std::vector<std::string>& tags, bool endRecord = true) {
  // The header is filled with a byte other than NUL, so a loader that began reading tags too early
  // would return a run of h.
  std::string s(438, 'h');
  for (const std::string& t : tags) {
    std::string rec = t;
    // The resize pads a short tag with NULs. A tag of exactly 200 characters fills its record and
    // leaves no NUL to end it.
    rec.resize(200, '\0');
    s += rec;
  }
  if (endRecord) s += std::string(200, '\0');
  return s;
}

class Styles : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The install must be loaded before any sheet is looked up, since it is what ties D: to the
    // directory d that put writes into.
    loadInstall(dir_.write("orvane.toml",
                           "[install]\nroot = \"C:\\\\ORVANE\"\ncompany = \"CO1\"\nstation = "
                           "\"ST1\"\nworkdir = \"WORK\"\n[drives]\nC = \"c\"\nD = \"d\"\n"));
    dir_.mkdir("d/orvane/co1");
    S.STYLEDIR = "D:\\ORVANE\\CO1\\";
    // This starting tag is a marker: a refused load must leave it in place, and a successful one
    // must replace it.
    S.TAGLIST[1] = "Body Text";
  }
  void put(const std::string& name, const std::string& bytes) {
    dir_.write("d/orvane/co1/" + name, bytes);
  }
  // Empty slots are skipped, so the result shows the order of the tags but not a gap between them.
  std::vector<std::string> tags() const {
    std::vector<std::string> out;
    for (const std::string& t : S.TAGLIST)
      if (!t.empty()) out.push_back(t);
    return out;
  }
  // The message window's text at the first key wait of a recorded run.
  static std::string shown(const Recorder& rec) {
    std::string all;
    // The at(0) throws when the run never waited for a key, so a window that failed to open cannot
    // pass as an empty screen.
    for (int r = 1; r <= 25; ++r) all += text(rec.waits.at(0).screen, r, 1, 80) + "\n";
    return all;
  }
  using V = std::vector<std::string>;
  TempDir dir_;
  VxState S;
};

TEST_F(Styles, TagsSortedByByteWithReservedNamesLeftOut) {
  // In byte order capitals come before small letters and \xe4 comes last, which holds only if
  // bytes compare as unsigned.
  put("INV.STY", sheet({"Table", "Body Text", "Z_Reserved", "Heading", "bullet", "\xe4x"}));
  S.STYLE = "INV.STY";
  EXPECT_EQ(STYLELOAD(S), 0);
  EXPECT_EQ(tags(), (V{"Body Text", "Heading", "Table", "bullet", "\xe4x"}));
}

TEST_F(Styles, OnlyTheFirst128RecordsAreExamined) {
  std::vector<std::string> many;
  // The numbers all have four digits, so sorting as text keeps them in order. Records 1 to 128 are
  // examined and the reserved fifth is dropped, which leaves 127 tags ending with T1128; T1129 and
  // T1130 are never reached.
  for (int i = 1; i <= 130; ++i) many.push_back(i == 5 ? "Z_five" : "T" + std::to_string(1000 + i));
  put("BIG.STY", sheet(many));
  S.STYLE = "BIG.STY";
  EXPECT_EQ(STYLELOAD(S), 0);
  std::vector<std::string> t = tags();
  ASSERT_EQ(t.size(), 127u);
  EXPECT_EQ(t.front(), "T1001");
  EXPECT_EQ(t.back(), "T1128");
}

TEST_F(Styles, SheetsWithoutTagsOrWithoutTheEndRecord) {
  const struct {
    const char* what;
    std::string bytes;
    V want;
  } cases[] = {
      {"no tags", sheet({}), V{}},
      {"no end record", sheet({"Heading", "Body Text"}, false), V{"Body Text", "Heading"}},
      {"cut inside a record", sheet({"Heading", "Note"}, false).substr(0, 438 + 200 + 30),
       V{"Heading", "Note"}},
      {"header only", std::string(438, 'h'), V{}},
      {"empty file", "", V{}},
      {"a record without NUL", sheet({std::string(200, 'L')}), V{std::string(200, 'L')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put("X.STY", c.bytes);
    S.STYLE = "X.STY";
    // The marker goes back before every case, so an empty result proves that the load cleared the
    // list.
    S.TAGLIST[1] = "Body Text";
    EXPECT_EQ(STYLELOAD(S), 0) << c.what;
    EXPECT_EQ(tags(), c.want) << c.what;
  }
}

// A missing sheet and a name that would leave the directory are refused alike; the sheet
// that lies where the name points is not read.
TEST_F(Styles, MissingOrUnsafeSheetLeavesTheTags) {
  // REAL.STY exists, so the last name below, which holds a NUL after "REAL.STY", would load it if
  // the name were cut at the NUL. The explicit length 10 keeps the NUL inside the string.
  put("REAL.STY", sheet({"Inside"}));
  dir_.write("d/orvane/OUT.STY", sheet({"Outside"}));
  dir_.write("c/OUT.STY", sheet({"Outside"}));
  for (const std::string& name :
       {std::string("GONE.STY"), std::string("..\\OUT.STY"), std::string("SUB\\REAL.STY"),
        std::string("C:OUT.STY"), std::string("../OUT.STY"), std::string("/tmp/OUT.STY"),
        std::string(".."), std::string("REAL.STY\0x", 10)}) {
    S.STYLE = name;
    Recorder& rec = record("{Esc}");
    EXPECT_NE(STYLELOAD(S), 0) << name;
    EXPECT_EQ(tags(), V{"Body Text"}) << name;
    EXPECT_NE(shown(rec).find("Unable to load style sheet:"), std::string::npos) << name;
    EXPECT_NE(shown(rec).find("D:\\ORVANE\\CO1\\"), std::string::npos) << name;
  }
}

TEST_F(Styles, TagFindIsExact) {
  S.TAGLIST[2] = "Heading";
  // The empty tag counts as entry 1, even when the list is empty as at the end of this test; 0
  // means not found.
  EXPECT_EQ(TAGFIND(S, ""), 1);
  EXPECT_EQ(TAGFIND(S, "Heading"), 2);
  EXPECT_EQ(TAGFIND(S, "body text"), 0);
  EXPECT_EQ(TAGFIND(S, "Heading "), 0);
  S.TAGLIST.fill({});
  EXPECT_EQ(TAGFIND(S, ""), 1);
  EXPECT_EQ(TAGFIND(S, "Body Text"), 0);
}

Elem tagged(const std::string& name, const std::string& format, const std::string& tag) {
  Elem e;
  e.line = 2, e.col = 7, e.printLen = 9, e.printCode = 12, e.name = name, e.format = format;
  e.tag = tag;
  return e;
}

TEST_F(Styles, TagCheckResetsMissingTags) {
  // Nothing in this sheet matches "Body Text", yet that is still the tag a reset writes, so BODY
  // ends up unchanged.
  S.TAGLIST[1] = "Heading";  // a sheet without "Body Text"
  S.ELEM(1, 1) = elemRecord(tagged("KEEP", "##", "Heading"));
  S.ELEM(1, 2) = elemRecord(tagged("PLAIN", "", ""));
  S.ELEMCNT[1] = 2;
  S.ELEM(3, 1) = elemRecord(tagged("LOWER", "-##", "body text"));
  S.ELEM(3, 2) = elemRecord(tagged("BODY", "", "Body Text"));
  S.ELEMCNT[3] = 2;
  const std::string keep = S.ELEM(1, 1), plain = S.ELEM(1, 2);
  EXPECT_TRUE(TAGCHECK(S));
  EXPECT_EQ(S.ELEM(1, 1), keep);
  EXPECT_EQ(S.ELEM(1, 2), plain);
  // Comparing whole records shows that the reset changes the tag alone and leaves position, format
  // and print code as they were.
  EXPECT_EQ(S.ELEM(3, 1), elemRecord(tagged("LOWER", "-##", "Body Text")));
  EXPECT_EQ(S.ELEM(3, 2), elemRecord(tagged("BODY", "", "Body Text")));
  S.TAGLIST[2] = "Body Text";
  // With "Body Text" now in the list every tag is found, so the second check has nothing to reset
  // and returns false.
  EXPECT_FALSE(TAGCHECK(S));
}

TEST_F(Styles, PickStyleChoosesLoadsAndWarns) {
  put("ZED.STY", sheet({"Caption"}));
  put("alpha.sty", sheet({"Heading", "Body Text"}));
  put("notes.txt", "");
  S.ELEM(1, 1) = elemRecord(tagged("F", "", "Heading"));
  S.ELEMCNT[1] = 1;

  // Esc changes nothing; the list holds the sheets sorted, in upper case.
  S.STYLE = "ZED.STY";
  Recorder& esc = record("{Esc}");
  EXPECT_FALSE(PICKSTYLE(S));
  EXPECT_EQ(S.STYLE, "ZED.STY");
  EXPECT_EQ(tags(), V{"Body Text"});
  EXPECT_EQ(S.DIRTY, 0);
  EXPECT_EQ(S.PICKLIST[1], "");
  const std::string list = shown(esc);
  EXPECT_LT(list.find("ALPHA.STY"), list.find("ZED.STY"));
  EXPECT_NE(list.find("Style Sheets"), std::string::npos);

  // The preselected sheet is the form's: Enter takes it, and its tags reset the element.
  Recorder& warn = record("{Enter}{Esc}");
  // True means that tags were reset, not that a sheet was chosen: the pick further down loads
  // ALPHA.STY and still returns false.
  EXPECT_TRUE(PICKSTYLE(S));
  EXPECT_EQ(S.STYLE, "ZED.STY");
  EXPECT_EQ(tags(), V{"Caption"});
  EXPECT_EQ(S.DIRTY, -1);
  EXPECT_EQ(parseElem(S.ELEM(1, 1)).tag, "Body Text");
  // The first wait is the list and the second the warning, which the Esc closes.
  ASSERT_EQ(warn.waits.size(), 2u);
  std::string w;
  for (int r = 1; r <= 25; ++r) w += text(warn.waits[1].screen, r, 1, 80);
  EXPECT_NE(w.find("These have been reset to 'Body Text'."), std::string::npos);

  // A sheet that knows every tag in use: no warning.
  record("{Home}{Enter}");
  EXPECT_FALSE(PICKSTYLE(S));
  EXPECT_EQ(S.STYLE, "ALPHA.STY");
  EXPECT_EQ(tags(), (V{"Body Text", "Heading"}));
}

TEST_F(Styles, PickStyleWithoutSheets) {
  S.STYLE = "OLD.STY";
  Recorder& rec = record("{Esc}");
  EXPECT_FALSE(PICKSTYLE(S));
  EXPECT_NE(shown(rec).find("No style sheets were found in specified directory:"),
            std::string::npos);
  EXPECT_NE(shown(rec).find("D:\\ORVANE\\CO1\\*.STY"), std::string::npos);
  EXPECT_EQ(S.STYLE, "OLD.STY");
  EXPECT_EQ(S.DIRTY, 0);
}

}  // namespace
}  // namespace orv
