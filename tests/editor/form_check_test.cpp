/*
 * Checks that FORMCHECK names what is wrong with a page and that FORMSAVE stores nothing when
 * there is a fault. soundPage builds a page without faults, and an entry of kDamaged changes such
 * a page in one way; both the direct check and the save test run through that table, so a new
 * entry is tested twice. The save test first stores the sound page, keeps its definition stream
 * and the title list, and compares both after each refused save. The tests between cover the
 * refusal's text and the cutting of what falls outside new line counts.
 */
#include "editor-shared/form_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/pad.h"
#include "editor-shared/canvas_windows.h"
#include "editor-shared/file_slots.h"
#include "editor-shared/form.h"
#include "editor-shared/page_stream.h"
#include "editor/form_storage.h"
#include "forms/element.h"
#include "recman/btrv.h"
#include "runtime/install.h"
#include "screen/message_box.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

// Appends without a check of window, position or name, which is what lets the damage cases place
// an element out of bounds. The count is raised first because element indexes start at 1.
void put(VxState& S, int w, int line, int col, const std::string& name, const std::string& type) {
  Elem e;
  e.line = line, e.col = col, e.name = name, e.type = type, e.printLen = 6;
  S.ELEM(w, ++S.ELEMCNT[w]) = elemRecord(e);
}

// A sound page: a system field in the header, a combined field, a line-item field, its total
// in the footer.
VxState soundPage() {
  VxState S;
  S.FORMNAME = "Untitled", S.PAGE = 1;
  DEFGEOM(S);
  CLEARFORM(S);
  S.WGFLD(2, ++S.WGNFLD[2]) = "QTY";
  S.WGDESC(2, S.WGNFLD[2]) =
      std::string(6, '\0') + '\x01' + std::string(2, '\0') + mki(2) + std::string(1, '\0') + "X ";
  S.CF(1, ++S.CFCOUNT[1]) = "ADDRESS";
  put(S, 1, 1, 1, "@Date", "S ");
  put(S, 1, 6, 135, "ADDRESS", "CH");
  put(S, 2, 1, 1, "QTY", "X ");
  // Byte E4 before a name in parentheses marks a line-item total; this one is valid because group
  // 2 has QTY and window 3 is the footer.
  put(S, 3, 2, 10, "\xe4(QTY)", "X ");
  return S;
}

const struct Damage {
  const char* fault;  // what FORMCHECK says of it
  std::function<void(VxState&)> change;
} kDamaged[] = {
    {"the header window's element @Terms is on line 7, outside its lines 1..6",
     [](VxState& S) { put(S, 1, 7, 1, "@Terms", "S "); }},
    {"the header window's element @Terms is on line 0",
     [](VxState& S) { put(S, 1, 0, 1, "@Terms", "S "); }},
    {"the line-item window's element QTY stands in a window without lines",
     [](VxState& S) {
       S.ITEMLINES = 0;
       WINLAYOUT(S);
     }},
    {"the footer window's element @PgNo is in column 141, outside 1..140",
     [](VxState& S) { put(S, 3, 1, 141, "@PgNo", "S "); }},
    {"the header window's element JOB NAME names a field its group does not have",
     [](VxState& S) { put(S, 1, 2, 1, "JOB NAME", "X "); }},
    {"the header window's element @Date names a field its group does not have",
     [](VxState& S) { put(S, 1, 2, 1, "@Date", "X "); }},  // a system field, not a dictionary one
    {"the line-item window's element @PgNo names a field its group does not have",
     [](VxState& S) { put(S, 2, 1, 20, "@PgNo", "S "); }},  // of the header group only
    {"the header window's element \xe4(QTY) is a line-item total outside the footer",
     [](VxState& S) { put(S, 1, 3, 1, "\xe4(QTY)", "X "); }},
    {"the footer window's element \xe4(PRICE) names a field its group does not have",
     [](VxState& S) { put(S, 3, 3, 1, "\xe4(PRICE)", "X "); }},
    {"the header window's element SHIP TO names a field its group does not have",
     [](VxState& S) { put(S, 1, 4, 1, "SHIP TO", "CV"); }},
    {"the header window counts 51 elements, outside 0..50",
     [](VxState& S) { S.ELEMCNT[1] = 51; }},
    {"the header window's element JOB NAME names a field its group does not have (the element "
     "carried)",
     [](VxState& S) {
       // ACTIVE -1 means the element is held in CURELEM, outside the ELEM table, and CURWIN tells
       // which window's rules apply to it.
       Elem e;
       e.line = 2, e.col = 5, e.name = "JOB NAME";
       S.CURWIN = 1, S.ACTIVE = -1, S.CURELEM = elemRecord(e);
     }},
    {"the header window's element @Date is on line 9, outside its lines 1..6 (the element "
     "carried)",
     [](VxState& S) {
       Elem e;
       e.line = 9, e.col = 5, e.name = "@Date", e.type = "S ";
       S.CURWIN = 1, S.ACTIVE = -1, S.CURELEM = elemRecord(e);
     }},
    {"an element is carried outside every window", [](VxState& S) {
       S.CURWIN = 0, S.ACTIVE = -1, S.CURELEM = S.ELEM(1, 1);
     }},
};

TEST(FormCheck, EachDamageIsFoundAndNamed) {
  EXPECT_EQ(FORMCHECK(soundPage()), std::vector<std::string>{});
  for (const Damage& d : kDamaged) {
    SCOPED_TRACE(d.fault);
    VxState S = soundPage();
    d.change(S);
    const std::vector<std::string> faults = FORMCHECK(S);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(faults[0].starts_with(d.fault)) << faults[0];
  }
}

TEST(FormCheck, RefusalFitsAMessageWindow) {
  VxState S = soundPage();
  for (int i = 0; i < 5; ++i) put(S, 1, 10 + i, 1, "A FIELD NAME OF TWENTY", "X ");
  const std::string msg = SAVEREFUSAL(FORMCHECK(S));
  EXPECT_TRUE(msg.starts_with("This page cannot be saved: nothing was stored.~~"));
  EXPECT_TRUE(msg.ends_with("~And 2 more.~"));
  size_t start = 0;
  // Lines of the message end in ~. As the text itself ends in one, the loop measures the last line
  // too.
  for (size_t p = msg.find('~'); p != std::string::npos; p = msg.find('~', start)) {
    EXPECT_LE(p - start, 76u) << msg.substr(start, p - start);
    start = p + 1;
  }
}

// What falls outside new line counts: counted, and removed when asked.
TEST(FormCheck, OutsideCountedAndCut) {
  VxState S = soundPage();
  S.TEXT(1, 5) = PADR("line 4", kMaxCol);
  S.TEXT(1, 7) = PADR("line 6", kMaxCol);
  const int keep[] = {0, 6, 1, 6};
  EXPECT_FALSE(OUTSIDE(S, keep).any());
  const int cut[] = {0, 3, 0, 6};
  const Outside o = OUTSIDE(S, cut);
  EXPECT_EQ(o.elements, 2);  // ADDRESS on header line 6, QTY in the line items
  EXPECT_EQ(o.textLines, 2);
  // CUTOUTSIDE is given no counts and works from those in S, so they are set first.
  S.HDRLINES = 3, S.ITEMLINES = 0;
  WINLAYOUT(S);
  CUTOUTSIDE(S);
  EXPECT_FALSE(OUTSIDE(S, cut).any());
  EXPECT_EQ(S.ELEMCNT[1], 1);
  EXPECT_EQ(elemName(S.ELEM(1, 1)), "@Date");
  EXPECT_TRUE(S.ELEM(1, 2).empty());
  EXPECT_EQ(S.ELEMCNT[3], 1);
  EXPECT_EQ(rtrim(S.TEXT(1, 5)), "");
  EXPECT_EQ(FORMCHECK(S), std::vector<std::string>{});
}

// A save of a page that breaks a rule says so and stores nothing: neither the page of a stored
// form nor, for an untitled one, a title.
class RefusedSave : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadInstall(testing::makeDemo(dir_) + "/orvane.toml");
    S = soundPage();
    S.MODCODE = "AR", S.PROGID = "ARJCIVPT", S.TITLFILE = "ARVXTITL", S.DEFNFILE = "ARVXDEFN";
    S.STYLEDIR = "D:\\ORVANE\\CO1\\";
    setMessageSink([this](std::string_view m) { messages.emplace_back(m); });
  }
  void TearDown() override {
    // The sink holds this, so it is cleared before the fixture is destroyed.
    setMessageSink({});
    std::string k(64, ' '), d(128, ' ');
    Status st = Status::Ok;
    BTRV(Op::Stop, st, k, 0, d, 0, 1);
    ScreenTest::TearDown();
  }
  // The definition records of page one of a form, and the names in the title file.
  std::string onFile(int form) {
    // Plain EXPECT, because ASSERT returns without a value and cannot be used in a function that
    // returns a string.
    EXPECT_EQ(BTOPEN(S.BT, kDefnSlot, 0, "ARVXDEFN", ""), Status::Ok);
    std::string stream = STREAMREAD(S.BT, form, 1);
    (void)BTCLOSE(S.BT, kDefnSlot);
    return stream;
  }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    EXPECT_EQ(BTOPEN(S.BT, 20, 0, "ARVXTITL", ""), Status::Ok);
    for (Status st = BTGETFIRST(S.BT, 20, Lock::None); st == Status::Ok;
         st = BTGETNEXT(S.BT, 20, Lock::None))
      out.push_back(getText(S.BT.BTDATA[20], 10, 40));
    (void)BTCLOSE(S.BT, 20);
    return out;
  }
  TempDir dir_;
  VxState S;
  std::vector<std::string> messages;
};

TEST_F(RefusedSave, NothingIsStored) {
  // The sound page is saved as a new form.
  keys("CHECKED{Enter}");
  FORMSAVE(S);
  ASSERT_EQ(messages, std::vector<std::string>{});
  ASSERT_NE(S.FORMID, 0);
  ASSERT_EQ(S.DIRTY, 0);
  const std::string stored = onFile(S.FORMID);
  ASSERT_FALSE(stored.empty());
  const std::vector<std::string> forms = titles();
  for (const Damage& d : kDamaged) {
    SCOPED_TRACE(d.fault);
    for (const bool untitled : {false, true}) {
      VxState T = S;
      if (untitled) T.FORMID = 0, T.FORMNAME = "Untitled";
      d.change(T);
      T.DIRTY = -1;
      messages.clear();
      // Were a title asked for, these keys would answer it and the new name would show up in
      // titles().
      keys("ANOTHER{Enter}");
      // FORMSAVE works on the damaged page in the fixture's S; the second swap puts the sound page
      // back for onFile and titles and leaves the outcome in T.
      std::swap(S, T);
      FORMSAVE(S);
      std::swap(S, T);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("nothing was stored"), std::string::npos);
      EXPECT_EQ(T.DIRTY, -1);
      EXPECT_EQ(T.FORMID, untitled ? 0 : S.FORMID);
      EXPECT_EQ(onFile(S.FORMID), stored);
      EXPECT_EQ(titles(), forms);
    }
  }
}

}  // namespace
}  // namespace orv
