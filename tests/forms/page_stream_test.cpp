/*
 * Checks both directions of the page format: PAGESTREAM turns the form block into bytes and
 * LOADSTREAM fills a block from them, calling back for each file the page names. A stream is a
 * 13-byte header, items with a six-byte head, the end mark 99 and blanks up to a multiple of
 * kPagePart. Small builders make such bytes by hand, so writer and reader are held to the layout
 * and not just to each other. The later tests feed damaged streams and judge the block by its
 * limits.
 */
#include "editor-shared/page_stream.h"
#include "base/pad.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "base/bytes.h"
#include "editor-shared/canvas_windows.h"
#include "editor-shared/form.h"
#include "forms/element.h"
#include "runtime/screen.h"

namespace orv {
namespace {

// Stands in for the dictionary: a file brings one text field named after it.
void fakeLoad(VxState& S, int g, const std::string& name) {
  // A group whose field table is full gets neither the file nor its field. The file count has no
  // such check here, so keeping it within kMaxFiles is up to the caller.
  if (S.WGNFLD[g] >= kMaxFields) return;
  S.WGFILE(g, ++S.WGNFILE[g]) = PADR(name, 20);
  int n = ++S.WGNFLD[g];
  S.WGFLD(g, n) = name + ".NO";
  // Twelve bytes come before the type, 2 + 4 + 1 + 4 + 1, so "X " sits at offset 12, where the
  // other descriptors in these tests have their type too.
  S.WGDESC(g, n) =
      mki(S.WGNFILE[g]) + std::string(4, '\0') + '\x01' + std::string(4, '\0') + '\0' + "X ";
}

Elem placed(int line, int col, const std::string& type, const std::string& name) {
  Elem e;
  e.line = line, e.col = col, e.type = type, e.name = name;
  return e;
}

// The line counts must be set before CLEARFORM; the round trip keeps the same order with counts of
// its own.
VxState freshForm() {
  VxState S;
  DEFGEOM(S);
  CLEARFORM(S);
  return S;
}

// The length counts the data alone, without the six bytes of the head. Nothing is checked, so the
// damage tests can build items with impossible digits, letters and indexes.
std::string itm(char digit, char letter, int index, std::string_view data) {
  return std::string{digit, letter} + mki(index) + mki(data.size()) + std::string(data);
}

// Three characters and five two-byte integers make 13 bytes, the offset at which the first item
// starts. The defaults are the line counts of a fresh form.
std::string header(int hdr = 6, int ftr = 6, int item = 1, int page = 66) {
  return "1.0" + mki(8) + mki(hdr) + mki(ftr) + mki(item) + mki(page);
}

TEST(PageStream, EmptyPageIsOneRecordOfHeaderPrintDefaultsOptionAndEndMark) {
  VxState S = freshForm();
  // The sum is 13 for the header, 3 * 17 for the print defaults, 7 for the option and 2 for the
  // mark, 73 in all.
  std::string want = header() + itm('1', 'P', 1, mki(0) + "Body Text") +
                     itm('2', 'P', 1, mki(0) + "Body Text") +
                     itm('3', 'P', 1, mki(0) + "Body Text") + itm('1', 'B', 1, "\x02") + "99";
  want.resize(kPagePart, ' ');
  EXPECT_EQ(PAGESTREAM(S), want);
}

// The three window lines fill the record up to the end mark: 73 bytes of the empty page and
// three text items.
TEST(PageStream, RecordBoundaryAfterTheEndMark) {
  // 73 + 3 * 6 + 140 + 140 + 135 = 506 fills one record exactly. One more character splits the
  // mark: its first 9 ends the first record, its second opens another that is otherwise blank.
  for (int third : {135, 136}) {
    VxState S = freshForm();
    S.TEXT(1, 2) = std::string(140, 'a');
    S.TEXT(2, 2) = std::string(140, 'b');
    S.TEXT(3, 2) = PADR(std::string(third, 'c'), 140);
    std::string s = PAGESTREAM(S);
    if (third == 135) {
      ASSERT_EQ(s.size(), static_cast<size_t>(kPagePart));
      EXPECT_EQ(s.substr(kPagePart - 2), "99");
    } else {
      ASSERT_EQ(s.size(), static_cast<size_t>(2 * kPagePart));
      EXPECT_EQ(s.substr(kPagePart - 1, 2), "99");
      EXPECT_EQ(s.substr(kPagePart + 1), std::string(kPagePart - 1, ' '));
    }
  }
}

TEST(PageStream, TextLinesLineByLineAcrossWindowsWithoutTrailingBlanks) {
  VxState S = freshForm();
  S.TEXT(3, 2) = PADR("foot", 140);
  S.TEXT(1, 3) = PADR("head 2", 140);
  S.TEXT(1, 2) = PADR("  head 1", 140);
  std::string s = PAGESTREAM(S);
  EXPECT_EQ(s.substr(13, 3 * 6 + 8 + 4 + 6),
            itm('1', 'U', 2, "  head 1") + itm('3', 'U', 2, "foot") + itm('1', 'U', 3, "head 2"));
}

// A full page through the block and back: every member the page keeps comes back, whatever
// the cursor and scroll positions were.
TEST(PageStream, RoundTripThroughTheBlock) {
  VxState S;
  // These counts differ from those of the fresh form that receives the page, so they can match
  // only if the load takes them from the header.
  S.HDRLINES = 8, S.FTRLINES = 4, S.ITEMLINES = 2, S.PAGELINES = 60;
  CLEARFORM(S);
  S.TEXT(1, 2) = PADR("INVOICE", 140);
  S.TEXT(1, 9) = PADR(std::string(139, ' ') + "|", 140);
  S.TEXT(2, 3) = PADR("  item line two", 140);
  S.TEXT(3, 5) = PADR("Total", 140);
  fakeLoad(S, 1, "ARJCHDR -VANTORIX");
  fakeLoad(S, 2, "ARJCLIN -JC_INV_SCR3");
  fakeLoad(S, 2, "ICITEM");
  S.WGMARK(2, 2) = "J joined on ITEM";
  // The name goes in row g and its definition in row g + 2, here 1 and 3; the formulas below do
  // the same with 2 and 4. The explicit length 4 is needed because the bytes contain NULs, at
  // which a plain literal would end.
  S.CF(1, 1) = "NAMEADDR", S.CF(3, 1) = std::string("\x02\x00\x05\x00", 4) + "defn";
  S.CFCOUNT[1] = 1;
  S.FORMULA(2, 1) = "EXTPRICE", S.FORMULA(4, 1) = std::string("\x03\x00\x04\x00", 4) + "A*B##.#";
  S.FORMCNT[2] = 1;
  auto addField = [&](int g, const std::string& name, char kind) {
    int n = ++S.WGNFLD[g];
    S.WGFLD(g, n) = name;
    S.WGDESC(g, n) = std::string(12, '\0') + kind + ' ';
  };
  addField(1, "NAMEADDR", 'C');
  addField(2, "EXTPRICE", 'F');
  Elem text{.line = 1,
            .col = 30,
            .printLen = 25,
            .printCode = 12,
            .type = "X ",
            .fieldNo = 14,
            .name = "CUSTNAME",
            .format = "",
            .tag = "Heading"};
  Elem comb{.line = 3,
            .col = 1,
            .printLen = 30,
            .printCode = 0,
            .type = "CV",
            .fieldNo = 7,
            .name = "NAMEADDR",
            .format = "",
            .tag = ""};
  // No combined field is called OLDCOMB, so the load has nothing to tie this element to.
  Elem gone{.line = 4,
            .col = 1,
            .printLen = 9,
            .printCode = 0,
            .type = "CH",
            .fieldNo = 2,
            .name = "OLDCOMB",
            .format = "",
            .tag = ""};
  Elem total{.line = 2,
             .col = 100,
             .printLen = 15,
             .printCode = 0,
             .type = "F ",
             .fieldNo = 12,
             .name = "\xe4(EXTPRICE)",
             .format = "-###,###,###.##",
             .tag = ""};
  S.ELEM(1, 1) = elemRecord(text), S.ELEM(1, 2) = elemRecord(comb), S.ELEM(1, 3) = elemRecord(gone);
  S.ELEMCNT[1] = 3;
  S.ELEM(3, 1) = elemRecord(total), S.ELEMCNT[3] = 1;
  // The ruler is indexed from 0, so 139 is the last of its 140 columns.
  S.RULER[1][9] = 31, S.RULER[1][139] = 31;
  S.WPRINT[1] = 10, S.WPRINT[2] = 3, S.WPRINT[3] = 21;
  S.WTAG[2] = "Table";
  S.STYLE = "INVOICE.STY";
  S.PRTOPT = "\x01";

  VxState back = freshForm();
  back.WPOS(1, 2) = 3, back.HPOS[1] = 40;
  EXPECT_TRUE(LOADSTREAM(back, PAGESTREAM(S), fakeLoad));

  // The stored combined-field element is tied to its field again; the one whose combined
  // field no longer exists points nowhere.
  comb.fieldNo = 1, gone.fieldNo = 0;
  // The expected state is adjusted before comparing: the stored 7 becomes 1, the place of NAMEADDR
  // in CF, and the stored 2 becomes 0. The text and formula elements keep their 14 and 12.
  S.ELEM(1, 2) = elemRecord(comb), S.ELEM(1, 3) = elemRecord(gone);
  EXPECT_EQ(saveState(back), saveState(S));
  EXPECT_EQ(back.WPOS(1, 2), 1);
  EXPECT_EQ(back.HPOS[1], 0);
  // NAMEADDR was added behind the field that came with the file, so finding it at the same number
  // shows that the order of the fields survived too.
  EXPECT_EQ(back.WGFLD(1, S.WGNFLD[1]), "NAMEADDR");
  EXPECT_EQ(back.STYLE, "INVOICE.STY");
}

TEST(PageStream, StreamWithoutAFormatVersionIsTheResetPage) {
  // The second stream has a header of full length but another version, followed by the start of an
  // item. Both streams must clear the old text and style instead of leaving them in place.
  for (std::string_view s : {std::string_view(""), std::string_view("2.0xxxxxxxxxx1U")}) {
    VxState S = freshForm();
    S.TEXT(1, 2) = PADR("left over", 140);
    S.STYLE = "OLD.STY";
    LOADSTREAM(S, s, fakeLoad);
    EXPECT_EQ(saveState(S), saveState(freshForm()));
  }
}

// A record that ends without the end mark and has no successor: the items inside it load and
// the blanks after it end the page.
TEST(PageStream, StreamWithoutEndMarkEndsAtTheMissingRecord) {
  std::string s = header() + itm('1', 'U', 2, "first line") + itm('3', 'U', 3, "footer");
  // The subtracted 6 is this item's own head, so its data ends on the last byte of the record and
  // leaves no room for an end mark.
  s += itm('2', 'U', 2, std::string(kPagePart - s.size() - 6, 'x'));
  ASSERT_EQ(s.size(), static_cast<size_t>(kPagePart));
  VxState S = freshForm();
  LOADSTREAM(S, s, fakeLoad);
  EXPECT_EQ(rtrim(S.TEXT(1, 2)), "first line");
  EXPECT_EQ(rtrim(S.TEXT(3, 3)), "footer");
  EXPECT_EQ(S.TEXT(2, 2), std::string(140, 'x'));  // cut to the canvas width
  // The stream has no P or B item, so this tag and the option below are the defaults of the
  // cleared page.
  EXPECT_EQ(S.WTAG[1], "Body Text");
  EXPECT_EQ(S.PRTOPT, "\x02");
}

// Holds whatever a damaged page did to the block: counts inside their tables, every line of a
// window exactly the canvas width and none beyond it, a whole ruler.
void expectSound(const VxState& S) {
  for (int w = 1; w <= kWindows; ++w) {
    ASSERT_GE(S.WINLEN[w], 0);
    ASSERT_LE(S.WINLEN[w], kMaxLines);
    ASSERT_GE(S.ELEMCNT[w], 0);
    ASSERT_LE(S.ELEMCNT[w], kMaxElem);
    for (int n = 1; n <= S.ELEMCNT[w]; ++n) EXPECT_FALSE(S.ELEM(w, n).empty());
    for (int L = 1; L <= kMaxLines; ++L)
      EXPECT_EQ(S.TEXT(w, L + 1).size(), L <= S.WINLEN[w] ? 140u : 0u) << w << "," << L;
  }
  for (int g = 1; g <= kGroups; ++g) {
    EXPECT_LE(S.WGNFILE[g], kMaxFiles);
    EXPECT_LE(S.WGNFLD[g], kMaxFields);
    EXPECT_LE(S.CFCOUNT[g], kMaxCombined);
    EXPECT_LE(S.FORMCNT[g], kMaxFormula);
  }
  EXPECT_EQ(S.RULER[1].size(), 140u);
}

TEST(PageStream, DamagedStreamsLoadWhatIsSound) {
  const std::string good = itm('1', 'U', 2, "sound line");
  auto many = [](char digit, char letter, int count, std::string_view data) {
    std::string out;
    for (int i = 1; i <= count; ++i) out += itm(digit, letter, i, data);
    return out;
  };
  const std::string elem = elemRecord(placed(1, 1, "X ", "F"));
  std::string negLen = itm('1', 'U', 3, "x");
  // Bytes 4 and 5 of the head hold the length, and FF FF reads as -1 in a signed 16-bit integer.
  negLen[4] = '\xff', negLen[5] = '\xff';
  // Damage placed after the good line must not undo it. Damage placed before it must be passed
  // over so that loading goes on; the 300-character text even shares index 2 with the good line,
  // which then replaces it.
  struct Case {
    const char* what;
    std::string items;
    bool soundLineLoads = true;
  } cases[] = {
      {"negative length", good + negLen + itm('1', 'U', 4, "after"), true},
      {"length past the end", good + itm('1', 'U', 3, "x").substr(0, 4) + mki(30000), true},
      {"element 51", good + itm('1', 'D', 51, elem), true},
      {"element 0", good + itm('2', 'D', 0, elem), true},
      {"element of window 4", good + itm('4', 'D', 1, elem), true},
      {"sixty elements", good + many('3', 'D', 60, elem), true},
      {"text index 68", good + itm('1', 'U', 68, "x"), true},
      {"text index 1", good + itm('1', 'U', 1, "x"), true},
      {"text beyond the window", good + itm('2', 'U', 3, "x"), true},
      {"text of window 4", good + itm('4', 'U', 2, "x"), true},
      {"text longer than the canvas", itm('1', 'U', 2, std::string(300, 'y')) + good, true},
      {"unknown letter", itm('1', 'Q', 1, "junk") + good, true},
      {"digit 0", good + itm('0', 'U', 2, "x"), true},
      {"digit 5", good + itm('5', 'U', 2, "x"), true},
      {"join 6", good + itm('1', 'J', 6, "J x"), true},
      {"join of group 3", good + itm('3', 'J', 1, "J x"), true},
      {"seven files", good + many('2', 'F', 7, "FILE"), true},
      {"combined field 11", good + itm('1', 'C', 11, "X"), true},
      {"formula 0", good + itm('4', 'A', 0, "X"), true},
      {"field name without its descriptor", good + itm('1', 's', 1, "NAME"), true},
      {"short descriptor", good + itm('1', 'S', 1, "C") + itm('1', 's', 1, "NAME"), true},
      {"field of group 3", good + itm('3', 'S', 1, std::string(14, 'C')), true},
      {"three hundred fields",
       good +
           [] {
             std::string out;
             // Each field takes two items, first S with its 14-byte descriptor and then s with its
             // name.
             for (int i = 0; i < 300; ++i)
               out += itm('1', 'S', i, std::string(12, '\0') + "C ") + itm('1', 's', i, "N");
             return out;
           }(),
       true},
      {"print defaults of one byte", good + itm('1', 'P', 1, "x"), true},
      {"print defaults of window 4", good + itm('4', 'P', 1, mki(1) + "T"), true},
      {"long ruler", good + itm('1', 'R', 1, std::string(400, '\x1f')), true},
      {"short ruler", good + itm('1', 'R', 1, "\x1f"), true},
      {"truncated item head", good + "1U", true},
      {"item ending in the next part", good + itm('1', 'U', 3, std::string(600, 'z')), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VxState S = freshForm();
    // Starts as true so that the check below passes only if LOADSTREAM really returned false.
    bool whole = true;
    ASSERT_NO_THROW(whole = LOADSTREAM(S, header() + c.items, fakeLoad));
    EXPECT_FALSE(whole);
    expectSound(S);
    if (c.soundLineLoads) {
      EXPECT_EQ(rtrim(S.TEXT(1, 2)), "sound line");
    }
  }
}

// The descriptors the overlays give a formula (13 bytes) and a vertical combined field (38
// bytes, its part lengths after "CV") come back whole.
TEST(PageStream, FormulaAndVerticalCombinedDescriptorsSurvive) {
  VxState S = freshForm();
  // The type is at offset 12 here as well, but no blank follows the F, so the load must not count
  // on 14 bytes.
  const std::string formula = std::string(9, '\0') + mki(15) + '\0' + 'F';
  std::string vertical = std::string(9, '\0') + mki(30) + '\0' + "CV" + std::string(24, '\0');
  // Offset 14 is the first byte after "CV", the start of 24 bytes that hold two-byte part lengths;
  // the others stay 0.
  putI16(vertical, 14, 30);
  // The new fields go behind whatever a fresh form already holds, so the expected numbers are
  // relative to that count.
  const int before = S.WGNFLD[1];
  S.WGFLD(1, before + 1) = "NET DUE", S.WGDESC(1, before + 1) = formula;
  S.WGFLD(1, before + 2) = "ADDRESS", S.WGDESC(1, before + 2) = vertical;
  S.WGNFLD[1] = before + 2;
  const std::string stream = PAGESTREAM(S);
  VxState T = freshForm();
  LOADSTREAM(T, stream, fakeLoad);
  ASSERT_EQ(T.WGNFLD[1], before + 2);
  EXPECT_EQ(T.WGFLD(1, before + 1), "NET DUE");
  EXPECT_EQ(T.WGDESC(1, before + 1), formula);
  EXPECT_EQ(T.WGFLD(1, before + 2), "ADDRESS");
  EXPECT_EQ(T.WGDESC(1, before + 2), vertical);
}

TEST(PageStream, DamagedHeaderKeepsTheGeometryAndLoadsTheItems) {
  // Each row spoils one count and leaves the other three usable. The items still start at byte 13,
  // so the text line can be read whatever the counts say.
  for (auto [h, f, i, p] : {std::array{-1, 6, 1, 66}, std::array{6, 67, 1, 66},
                            std::array{6, 6, 32767, 66}, std::array{6, 6, 1, -5}}) {
    VxState S = freshForm();
    EXPECT_FALSE(LOADSTREAM(S, header(h, f, i, p) + itm('1', 'U', 2, "kept") + "99", fakeLoad));
    expectSound(S);
    EXPECT_EQ(S.HDRLINES, 6);
    EXPECT_EQ(rtrim(S.TEXT(1, 2)), "kept");
  }
}

// Random damage to a real page: whatever the bytes, the block stays within its limits.
TEST(PageStream, RandomlyDamagedPagesNeverBreakTheBlock) {
  VxState S = freshForm();
  for (int L = 2; L <= 7; ++L) S.TEXT(1, L) = PADR("line " + std::to_string(L), 140);
  for (int n = 1; n <= 5; ++n)
    S.ELEM(2, n) = elemRecord(placed(1, n * 10, "CH", "C" + std::to_string(n)));
  S.ELEMCNT[2] = 5;
  fakeLoad(S, 2, "ARJCLIN");
  S.CF(2, 1) = "C1", S.RULER[1][5] = 31;
  const std::string page = PAGESTREAM(S);
  // The fixed seed makes every run damage the same bytes, so a failing round can be repeated by
  // its number.
  std::mt19937 rng(7);
  for (int round = 0; round < 1000; ++round) {
    std::string s = page;
    int hits = 1 + static_cast<int>(rng() % 6);
    // The first 13 bytes are spared, since a spoiled version would merely reset the page and the
    // items would go untested.
    for (int k = 0; k < hits; ++k) s[13 + rng() % (s.size() - 13)] = static_cast<char>(rng());
    // Every fifth round also cuts the stream, at the earliest right after the header.
    if (round % 5 == 0) s.resize(13 + rng() % (s.size() - 13));
    VxState T = freshForm();
    // The result is ignored because a hit inside a text or the padding can leave a well-formed
    // stream.
    ASSERT_NO_THROW(LOADSTREAM(T, s, fakeLoad)) << round;
    expectSound(T);
    // Stops at the first bad round, since a failure inside expectSound does not end this loop.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace orv
