#include "editor/undo.h"
#include "base/pad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "editor-shared/canvas_windows.h"
#include "editor-shared/form_check.h"
#include "editor/vxedit.h"
#include "forms/element.h"
#include "runtime/display.h"
#include "runtime/headless.h"
#include "runtime/screen.h"
#include "tests/editor/canvas.h"
#include "tests/editor/vxrun.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

using Slots = std::vector<std::string>;

// Plays a key script to the window loop and keeps, at every key wait, the form members and
// line 25 as they were, and any rule of the designer the page breaks.
class Watcher : public Display {
 public:
  Watcher(const VxState& S, std::string script)
      : S_(S), keys_(HeadlessDisplay::fromScript(std::move(script))) {}
  void flush(const ScreenState& s) override { line25 = text(s); }
  std::optional<std::string> readKey(bool wait) override {
    for (std::string& f : FORMCHECK(S_)) faults.push_back(std::move(f));
    images.push_back(FORMSLOTS(S_));
    notes.push_back(line25);
    return keys_->readKey(wait);
  }
  void beep() override { ++beeps; }
  std::vector<Slots> images;
  std::vector<std::string> notes;
  std::vector<std::string> faults;  // the designer's rules broken at a key wait
  int beeps = 0;

 private:
  static std::string text(const ScreenState& s) {
    std::string t;
    for (int c = 0; c < kCols; ++c) t += static_cast<char>(s.cells[24 * kCols + c].ch);
    return rtrim(t);
  }
  const VxState& S_;
  std::unique_ptr<HeadlessDisplay> keys_;
  std::string line25;
};

// The canvas form with a text line, two anchored elements and a line-item field that can be
// totalled; the history starts here.
struct Page : Canvas {
  Watcher* watch = nullptr;
  Page() {
    S.TEXT(1, 3) = PADR("Invoice to", kMaxCol);
    place(1, 2, 1, "@Date", 6, "S ");
    place(1, 4, 3, "@Terms", 15, "S ");
    S.WGFLD(2, ++S.WGNFLD[2]) = "QTY";
    S.WGDESC(2, S.WGNFLD[2]) =
        std::string(6, '\0') + '\x01' + std::string(2, '\0') + mki(2) + std::string(1, '\0') + "X ";
    S.DIRTY = 0;
    HISTRESET(S);
  }
  // The window loop from CURWIN until the keys run out.
  Page& loop(const std::string& keys) {
    auto d = std::make_unique<Watcher>(S, keys);
    watch = d.get();
    setDisplay(std::move(d));
    try {
      WINLOOP(S);
    } catch (const KeysExhausted&) {
    }
    EXPECT_EQ(watch->faults, std::vector<std::string>{}) << keys;
    return *this;
  }
  const Slots& at(size_t wait) const { return watch->images.at(wait); }
};

// Each step done, undone and redone: the undo gives back the form members before the step
// byte for byte, the redo those after it, and line 25 names the step.
TEST(Undo, EachStepUndoneAndRedone) {
  const struct {
    const char* keys;  // the step, from line 1, column 1 of the header
    int waits;         // key waits the step takes
    const char* name;
    int window = 1;
  } cases[] = {
      {"abc{Down}", 4, "typing"},
      {"{Down}{Del}{Del}{Right}", 4, "deleting"},
      {"{Down}{End}{BS}{BS}{Up}", 5, "deleting"},
      {"{Down}{F7}", 2, "line inserted"},
      {"{Down}{F8}", 2, "line deleted"},
      {"{Right}{A-l}t{Enter}", 4, "Tabs"},
      {"{A-d}{Enter}{Enter}{Right}{Ins}", 5, "Data Field"},
      {"{Down}{C-Enter}{Down}{Right}{Esc}", 5, "element moved"},
      {"{Down}{C-Enter}{Del}", 3, "element dropped"},
      {"{Down}{C-Enter}{Enter}{Enter}{Enter}{Enter}{Enter}12{Enter}{Enter}{Enter}{Ins}", 13,
       "element parameters"},
      {"{A-d}{Up}{Enter}{Enter}{Ins}", 5, "Totals", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Page p;
    p.S.CURWIN = c.window;
    p.loop(std::string(c.keys) + "{A-u}{A-r}{A-u}");
    const int n = c.waits;
    ASSERT_EQ(p.watch->images.size(), static_cast<size_t>(n + 4));
    const Slots& before = p.at(0);
    const Slots& after = p.at(n);
    EXPECT_NE(after, before);
    EXPECT_EQ(p.at(n + 1), before) << "undone";
    EXPECT_EQ(p.at(n + 2), after) << "redone";
    EXPECT_EQ(p.at(n + 3), before) << "undone again";
    EXPECT_EQ(p.watch->notes.at(n + 1), std::string(" Undone: ") + c.name);
    EXPECT_EQ(p.watch->notes.at(n + 2), std::string(" Redone: ") + c.name);
    EXPECT_EQ(p.watch->beeps, 0);
  }
}

// Changes the overlay programs and the style sheets make reach every member of the form; each
// is one step that goes back exactly.
TEST(Undo, EveryFormMemberComesBack) {
  const struct {
    const char* what;
    void (*change)(VxState&);
  } cases[] = {
      {"join",
       [](VxState& S) {
         S.WGFILE(1, ++S.WGNFILE[1]) = "ARCUST";
         S.WGMARK(1, S.WGNFILE[1]) = "J...";
         S.WGFLD(1, ++S.WGNFLD[1]) = "CUSTNAME", S.WGDESC(1, S.WGNFLD[1]) = std::string(14, 'd');
         S.CANTOTAL = -1;
       }},
      {"combined field",
       [](VxState& S) {
         S.CF(1, ++S.CFCOUNT[1]) = "ADDRESS", S.CF(3, 1) = std::string(40, '\x01');
       }},
      {"formula",
       [](VxState& S) { S.FORMULA(2, ++S.FORMCNT[2]) = "EXT", S.FORMULA(4, 1) = "[QTY]*[PRICE]"; }},
      {"print attributes",
       [](VxState& S) { S.WPRINT[2] = 12, S.WTAG[3] = "Heading", S.PRTOPT = "\x01"; }},
      {"style sheet",
       [](VxState& S) {
         S.STYLE = "INVOICE.STY", S.TAGLIST[2] = "Heading";
         Elem e = parseElem(S.ELEM(1, 1));
         e.tag = "Heading";
         S.ELEM(1, 1) = elemRecord(e);
       }},
      {"lines",
       [](VxState& S) {
         S.HDRLINES = 1, S.FTRLINES = 9, S.ITEMLINES = 3;  // "Invoice to" goes
         WINTITLES(S);
         WINLAYOUT(S);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Page p;
    const Slots before = FORMSLOTS(p.S);
    const VxState geometry = p.S;
    c.change(p.S);
    ASSERT_TRUE(HISTCOMMIT(p.S, c.what, {1, 1, 1}, {1, 1, 1}));
    const Slots after = FORMSLOTS(p.S);
    ASSERT_TRUE(HISTUNDO(p.S));
    EXPECT_EQ(FORMSLOTS(p.S), before);
    EXPECT_EQ(p.S.WINLEN, geometry.WINLEN);  // the layout follows the line counts
    EXPECT_EQ(p.S.WINROW, geometry.WINROW);
    EXPECT_EQ(p.S.WDESC, geometry.WDESC);
    EXPECT_EQ(p.S.DIRTY, 0);  // back at the page on file
    ASSERT_TRUE(HISTREDO(p.S));
    EXPECT_EQ(FORMSLOTS(p.S), after);
    EXPECT_EQ(p.S.DIRTY, -1);
    EXPECT_FALSE(HISTREDO(p.S));
  }
}

// Typing on one line is one step however long; a cursor move ends it.
TEST(Undo, TypingIsOneStepPerLine) {
  Page p;
  p.loop("ab{Left}{Right}cd{Down}ef{A-u}{A-u}{A-u}{A-u}");
  const std::vector<Slots>& im = p.watch->images;
  ASSERT_EQ(im.size(), 14u);
  EXPECT_NE(im[9], im[7]);
  EXPECT_EQ(im[10], im[7]);  // "ef" undone: as after "cd"
  EXPECT_EQ(im[11], im[2]);  // "cd" undone: as after "ab", the cursor move between them
  EXPECT_EQ(im[12], im[0]);  // "ab" undone
  EXPECT_EQ(im[13], im[0]);  // nothing more: a beep
  EXPECT_EQ(p.watch->beeps, 1);
}

// The carried element: undone before it is put down, it goes back to where it was picked up;
// a step recorded while it is carried leaves it carried.
TEST(Undo, CarriedElement) {
  Page p;
  p.loop("{Down}{C-Enter}{Down}{A-u}{dump}");
  EXPECT_EQ(p.S.ACTIVE, 0);
  EXPECT_EQ(p.at(4), p.at(0));
  EXPECT_EQ(p.watch->notes.at(4), " Undone: element picked up");

  Page q;
  q.loop("{Down}{C-Enter}{Down}xy{Down}{A-u}");
  EXPECT_EQ(q.S.ACTIVE, -1);  // the typing went, the element is still carried
  EXPECT_EQ(q.watch->notes.at(7), " Undone: typing");
  q.loop("{A-u}{Ins}");
  EXPECT_EQ(q.S.ACTIVE, 0);
  EXPECT_EQ(q.watch->notes.at(1), " Undone: element picked up");
  EXPECT_EQ(q.S.ELEMCNT[1], 2);
}

// Typing while an element is carried, then putting it down or dropping it: the put-down or
// the drop is undone first, on its own, and the typing after it.
TEST(Undo, PutDownAfterTypingIsAStepOfItsOwn) {
  const struct {
    const char* key;
    const char* name;
  } cases[] = {
      {"{Ins}", "element placed"},
      {"{Esc}", "element placed"},
      {"{Del}", "element dropped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Page p;
    p.loop(std::string("{Down}{C-Enter}{Down}{Right}xyz") + c.key + "{A-u}{A-u}");
    const size_t undo1 = 9, undo2 = 10;  // the key waits after each undo
    EXPECT_EQ(p.watch->notes.at(undo1), std::string(" Undone: ") + c.name);
    EXPECT_EQ(p.watch->notes.at(undo2), " Undone: typing");
    EXPECT_EQ(p.S.ACTIVE, -1);  // carried again, as before the key
    EXPECT_EQ(p.at(undo1), p.at(undo1 - 2)) << "the page as before the put-down";
    EXPECT_EQ(p.S.TEXT(1, 4).substr(0, 4), "    ");
  }
}

// The designer's rules hold at every key of a run through the canvas's own functions: the
// Options and Layout items, a data field and a total placed, an element carried (the page key
// refused meanwhile), lines inserted and deleted under anchored elements, undo and redo.
TEST(Undo, EveryFunctionKeepsTheRules) {
  Page p;
  p.loop(
      "{A-o}{A-r}{A-o}{A-f}{A-o}{A-h}{A-o}{A-h}{A-o}{A-c}{Down}{Enter}"
      "{A-l}{A-t}{A-l}{A-e}"
      "{A-d}{A-d}{Enter}{Right}{Right}{Ins}"
      "{Down}{Home}{C-Enter}{C-PgDn}{Esc}{Down}{Down}{Ins}"
      "{F7}{F8}{Down}{F8}{A-u}{A-u}{A-r}{A-o}{A-t}"
      "{Esc}{Esc}{A-d}{A-t}{Enter}{Right}{Ins}{A-u}{A-r}");
  EXPECT_EQ(p.S.ACTIVE, 0);
  EXPECT_EQ(p.S.ELEMCNT[3], 1);  // the total
  EXPECT_EQ(p.S.ANCHOR, 0);      // Text/Data Anchor chosen once
}

// Esc at the notice of a too small terminal leaves the edit loop: what was typed until then
// is a step that can be undone when editing goes on.
TEST(Undo, TypingBeforeLeavingTheLoopIsAStep) {
  struct Leaving : Display {
    std::unique_ptr<HeadlessDisplay> keys = HeadlessDisplay::fromScript("ab");
    void flush(const ScreenState&) override {}
    std::optional<std::string> readKey(bool wait) override {
      try {
        return keys->readKey(wait);
      } catch (const KeysExhausted&) {
        throw LeaveRequested{};
      }
    }
    void beep() override {}
  };
  Page p;
  const Slots before = FORMSLOTS(p.S);
  setDisplay(std::make_unique<Leaving>());
  EXPECT_THROW(EDITWIN(p.S), LeaveRequested);
  p.loop("{A-u}");
  EXPECT_EQ(p.watch->notes.at(1), " Undone: typing");
  EXPECT_EQ(p.at(1), before);
}

// An undo of a step in another window goes to that window, with the cursor where it was.
TEST(Undo, CursorGoesWhereTheChangeWas) {
  Page p;
  p.loop(std::string("{Down}{Down}") + repeat("{Right}", 5) + "zz{Esc}{Esc}{A-u}");
  EXPECT_EQ(p.S.CURWIN, 1);
  EXPECT_EQ(cursorLine(p.S, 1), 3);
  EXPECT_EQ(cursorCol(p.S), 6);
}

TEST(Undo, KeepsTheLastHundredSteps) {
  Page p;
  std::vector<Slots> images{FORMSLOTS(p.S)};
  for (int i = 1; i <= 101; ++i) {
    p.S.TEXT(1, 2)[static_cast<size_t>(i % 140)] = 'x';
    p.S.TEXT(1, 2)[0] = static_cast<char>(i);
    ASSERT_TRUE(HISTCOMMIT(p.S, "typing", {1, 1, 1}, {1, 1, 1}));
    images.push_back(FORMSLOTS(p.S));
  }
  for (int i = 100; i >= 1; --i) {
    ASSERT_TRUE(HISTUNDO(p.S)) << i;
    EXPECT_EQ(FORMSLOTS(p.S), images[static_cast<size_t>(i)]);
  }
  EXPECT_FALSE(HISTUNDO(p.S));
  EXPECT_EQ(p.S.DIRTY, -1);  // the page on file was forgotten with the first step
}

// The history travels in the state image after the texts; a reader that does not know the
// section's version drops the history and keeps the block.
TEST(Undo, HistoryTravelsWithTheStateImage) {
  Page p;
  p.S.TEXT(1, 2) = PADR("changed", kMaxCol);
  ASSERT_TRUE(HISTCOMMIT(p.S, "typing", {1, 1, 1}, {1, 1, 8}));
  ASSERT_TRUE(HISTUNDO(p.S));
  p.S.UNDO.pendingName = "Lines";
  const std::string img = saveState(p.S);
  auto back = loadState(img);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->UNDO, p.S.UNDO);
  EXPECT_EQ(FORMSLOTS(*back), FORMSLOTS(p.S));

  std::string fixedAndTexts = saveState([&] {
    VxState s = p.S;
    s.UNDO = {};
    return s;
  }());
  std::string future = img;
  putI16(future, fixedAndTexts.size() + 4, 99);  // a later version of the section
  auto kept = loadState(future);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->UNDO.base.empty());
  EXPECT_EQ(kept->TEXT(1, 2), p.S.TEXT(1, 2));

  for (size_t cut : {size_t{3}, size_t{12}, img.size() - fixedAndTexts.size() - 1})
    EXPECT_FALSE(loadState(img.substr(0, fixedAndTexts.size() + cut))) << cut;
}

// Whatever bytes the history's section holds, reading it neither crashes nor reads out of
// bounds; a history it accepts writes back to the same bytes, and using it (undo, redo, a new
// step) never goes outside the form, whatever its slots say.
TEST(Undo, DamagedHistorySectionIsRefusedOrReadWhole) {
  Page p;
  p.loop("ab{Down}{F7}{Down}{C-Enter}{Right}{Ins}{A-u}");
  const std::string good = saveState(p.S);
  VxState bare = p.S;
  bare.UNDO = {};
  const std::string bareImage = saveState(bare);
  const size_t from = bareImage.size();
  uint32_t seed = 99;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  int accepted = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string img = good;
    const size_t at = from + next() % (good.size() - from);
    switch (next() % 3) {
      case 0:
        img.resize(at);
        break;
      case 1:
        img[at] = static_cast<char>(next());
        break;
      case 2:
        putI32(img, std::min(at, img.size() - 4), static_cast<int32_t>(next()));
        break;
    }
    if (auto back = loadState(img)) {
      // a section of a version or name this build does not know is left out
      const std::string& want = back->UNDO.base.empty() ? bareImage : img;
      EXPECT_TRUE(saveState(*back) == want) << "round " << round;
      HISTUNDO(*back);
      HISTREDO(*back);
      HISTCOMMIT(*back, "typing", {1, 1, 1}, {1, 1, 1});
      ++accepted;
    } else {
      ++refused;
    }
  }
  EXPECT_GT(accepted, 50);
  EXPECT_GT(refused, 50);
}

// The editor with its real overlay programs and style sheets: a Lines dialog undone after the
// trip back, a style sheet switch undone, the page then back where it was loaded (quitting
// does not ask).
TEST(Undo, OverlayFunctionAndStyleSheetUndone) {
  const struct {
    const char* keys;
    const char* done;  // on screen after the step, not after its undo
    const char* line25;
  } cases[] = {
      {"{A-l}{Enter}{Enter}3{Enter}{Esc}{Enter}", "Header = 3 lines", " Undone: Lines "},
      {"{A-o}d{Enter}{Enter}", "INVOICE.STY", " Undone: DP Style Sheets "},
  };
  VxRunner vx;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    VxResult r = vx.run(std::string(c.keys) + "{dump}{A-u}{dump}{A-f}q{Enter}");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u) << r.err;
    EXPECT_TRUE(shows(r.dumps[0], c.done));
    EXPECT_FALSE(shows(r.dumps[1], c.done));
    EXPECT_EQ(r.dumps[1].row(25).substr(0, std::string(c.line25).size()), c.line25);
  }
}

// Form / Copy keeps the history: the copied page is one step, undone to the page before it.
TEST(Undo, CopiedPageIsAStep) {
  VxRunner vx;
  VxResult r = vx.run(
      "abc{Home}{A-f}c{Enter}{Enter}{Enter}{Down}{Enter}{dump}"  // page one of the first form
      "{A-u}{dump}{A-r}{dump}");
  ASSERT_EQ(r.dumps.size(), 4u) << r.err;
  EXPECT_TRUE(shows(r.dumps[0], "Invoice no.:"));
  EXPECT_EQ(r.dumps[1].row(25).substr(0, 14), " Undone: Copy ");
  EXPECT_FALSE(shows(r.dumps[1], "Invoice no.:"));
  EXPECT_TRUE(r.dumps[1].row(5).starts_with("│ ARJCHDR          │abc "));
  EXPECT_TRUE(shows(r.dumps[2], "Invoice no.:"));
  EXPECT_EQ(r.dumps[2].beeps(), r.dumps[0].beeps());
}

// Save keeps the history and marks the page on file: undo back to it leaves nothing unsaved,
// one step further the page is unsaved again. Load and the page keys empty it.
TEST(Undo, SaveKeepsTheHistoryLoadAndPageKeysEmptyIt) {
  VxRunner vx;
  VxResult r = vx.run(
      "abc{A-f}s{Enter}Undo Form{Enter}d{A-u}{dump}"  // "d" undone: the saved page
      "{A-f}q{Enter}");
  EXPECT_EQ(r.status, 0) << r.err;  // quit without a question
  ASSERT_EQ(r.dumps.size(), 1u) << r.err;
  EXPECT_EQ(r.dumps[0].row(25).substr(0, 16), " Undone: typing ");
  EXPECT_EQ(r.dumps[0].beeps(), 0);

  // Undone back to the page of the first start: quitting does not ask either.
  VxResult further = vx.run("xyz{Home}{A-u}{A-u}{dump}{A-f}q{Enter}");
  EXPECT_EQ(further.status, 0) << further.err;
  ASSERT_EQ(further.dumps.size(), 1u) << further.err;
  EXPECT_EQ(further.dumps[0].beeps(), 1);  // nothing before the first start's page

  const struct {
    const char* keys;  // after a change, continuing without saving it
    const char* line25;
  } empties[] = {
      {"{A-f}{Enter}{Down}{Enter}{Enter}", " JOB COST INVOICE, page 1 "},  // Form / Load: the first
      {"{C-PgDn}{Down}{Enter}", " Untitled, page 2 "},
  };
  for (const auto& c : empties) {
    SCOPED_TRACE(c.keys);
    VxResult e = vx.run(std::string("abc{Home}") + c.keys + "{A-u}{dump}");
    ASSERT_GE(e.dumps.size(), 1u) << e.err;
    EXPECT_EQ(e.dumps[0].row(25).substr(0, std::string(c.line25).size()), c.line25);
    EXPECT_EQ(e.dumps[0].beeps(), 1);
  }
}

}  // namespace
}  // namespace orv
