#include "editor/form_storage.h"
#include "base/pad.h"

#include <sys/wait.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "base/bytes.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/form.h"
#include "editor-shared/page_stream.h"
#include "forms/element.h"
#include "recman/btrv.h"
#include "runtime/install.h"
#include "tests/recman/faultvfs.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

// A demo installation of its own for each test, its form files empty.
class Storage : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    const std::string demo = testing::makeDemo(dir_);
    testing::emptyForms(demo);
    loadInstall(demo + "/orvane.toml");
    S = editorBlock();
  }
  void TearDown() override {
    stopRecordManager();
    ScreenTest::TearDown();
  }
  static void stopRecordManager() {
    std::string k(64, ' '), d(128, ' ');
    Status st = Status::Ok;
    BTRV(Op::Stop, st, k, 0, d, 0, 1);
  }
  // The block of the editor with its constants and an empty untitled page.
  static VxState editorBlock() {
    VxState B;
    B.MODCODE = "AR", B.PROGID = "ARJCIVPT", B.TITLFILE = "ARVXTITL", B.DEFNFILE = "ARVXDEFN";
    B.STYLEDIR = "D:\\ORVANE\\CO1\\";
    B.FORMNAME = "Untitled", B.PAGE = 1, B.RESWIN = 1;
    DEFGEOM(B);
    CLEARFORM(B);
    return B;
  }
  // A page of n records (n >= 1) that still has something of its own in every record.
  static void fillPage(VxState& B, int records, char mark) {
    for (int L = 1; L <= 6 && L <= 3 * records - 2; ++L) B.TEXT(1, L + 1) = std::string(140, mark);
    while (PAGESTREAM(B).size() < static_cast<size_t>(records) * kPagePart) {
      Elem e;
      e.line = 1, e.col = B.ELEMCNT[3] + 1, e.name = std::string(100, mark);
      B.ELEM(3, ++B.ELEMCNT[3]) = elemRecord(e);
    }
  }
  // Keys (form number, record index) of the definition file in key order.
  std::vector<std::pair<int, int>> records() {
    std::vector<std::pair<int, int>> out;
    EXPECT_EQ(BTOPEN(S.BT, 20, 0, "ARVXDEFN", ""), Status::Ok);
    for (Status st = BTGETFIRST(S.BT, 20, Lock::None); st == Status::Ok;
         st = BTGETNEXT(S.BT, 20, Lock::None))
      out.emplace_back(getI16(S.BT.BTDATA[20], 0), getI16(S.BT.BTDATA[20], 2));
    (void)BTCLOSE(S.BT, 20);
    return out;
  }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    EXPECT_EQ(BTOPEN(S.BT, 20, 0, "ARVXTITL", ""), Status::Ok);
    for (Status st = BTGETFIRST(S.BT, 20, Lock::None); st == Status::Ok;
         st = BTGETNEXT(S.BT, 20, Lock::None))
      out.push_back(rtrim(getText(S.BT.BTDATA[20], 10, 40)) + "=" +
                    std::to_string(getI16(S.BT.BTDATA[20], 50)));
    (void)BTCLOSE(S.BT, 20);
    return out;
  }
  void addTitle(const std::string& name, int number, const std::string& prog = "ARJCIVPT") {
    ASSERT_EQ(BTOPEN(S.BT, 20, 0, "ARVXTITL", ""), Status::Ok);
    S.BT.BTDATA[20] = "AR" + PADR(prog, 8) + PADR(name, 40) + mki(number);
    EXPECT_EQ(BTINSERT(S.BT, 20), Status::Ok);
    (void)BTCLOSE(S.BT, 20);
  }
  // What the page on file holds, as the stream it loads back to.
  std::string storedPage(int form, int page) {
    VxState T = editorBlock();
    EXPECT_TRUE(LOADPAGE(T, form, page).read);
    return PAGESTREAM(T);
  }
  // Every screen text seen at a key wait of a recorded run.
  static std::string seen(const Recorder& rec) {
    std::string all;
    for (const Recorder::Wait& w : rec.waits)
      for (int r = 1; r <= 25; ++r) all += text(w.screen, r, 1, 80) + "\n";
    return all;
  }

  TempDir dir_;
  VxState S;
};

using Recs = std::vector<std::pair<int, int>>;

// A page of text, elements, files, tabs, style and print defaults goes to the file and comes
// back with its dictionary fields and its style sheet's tags.
TEST_F(Storage, PageGoesToTheFileAndComesBack) {
  S.HDRLINES = 10;
  CLEARFORM(S);
  ASSERT_EQ(DDFLOAD(S, "ARJCHDR -VANTORIX", 1), 0);
  ASSERT_EQ(DDFLOAD(S, "ARJCLIN -JC_INV_SCR3", 2), 0);
  S.TEXT(1, 2) = PADR("VALLEY RIDGE CONSTRUCTION", 140);
  S.TEXT(3, 7) = PADR("Thank you", 140);
  Elem e;
  e.line = 2, e.col = 5, e.printLen = 8, e.printCode = 11, e.name = "INVOICE NUMBER",
  e.tag = "Heading 1";
  S.ELEM(1, 1) = elemRecord(e), S.ELEMCNT[1] = 1;
  S.RULER[1][20] = 31;
  S.STYLE = "INVOICE.STY";
  S.WPRINT[2] = 21, S.PRTOPT = "\x01";
  fillPage(S, 3, 'q');
  const std::string page = PAGESTREAM(S);
  ASSERT_EQ(page.size(), 3u * kPagePart);

  ASSERT_TRUE(SAVEPAGE(S, 4));
  EXPECT_EQ(records(), (Recs{{4, 1}, {4, 2}, {4, 3}}));
  EXPECT_EQ(S.BT.BTISOPEN[kDefnSlot], 0);

  VxState T = editorBlock();
  T.TEXT(2, 2) = PADR("left over", 140);
  const PageRead r = LOADPAGE(T, 4, 1);
  EXPECT_TRUE(r.read);
  EXPECT_EQ(r.status, Status::Ok);
  EXPECT_EQ(PAGESTREAM(T), page);
  EXPECT_EQ(T.WGFLD, S.WGFLD);
  EXPECT_EQ(T.WGDESC, S.WGDESC);
  EXPECT_EQ(T.CANTOTAL, -1);
  EXPECT_NE(T.TAGLIST[1], "");  // the sheet's tags
  EXPECT_NE(T.TAGLIST, S.TAGLIST);
  EXPECT_EQ(T.BT.BTISOPEN[kDefnSlot], 0);
}

TEST_F(Storage, SaveReplacesOnlyItsOwnPage) {
  fillPage(S, 3, 'a');
  ASSERT_TRUE(SAVEPAGE(S, 2));
  S.PAGE = 2;
  ASSERT_TRUE(SAVEPAGE(S, 2));
  VxState small = editorBlock();
  small.TEXT(1, 2) = PADR("short", 140);
  ASSERT_TRUE(SAVEPAGE(small, 2));
  ASSERT_TRUE(SAVEPAGE(small, 1));
  EXPECT_EQ(records(), (Recs{{1, 1}, {2, 1}, {2, 1001}, {2, 1002}, {2, 1003}}));
  EXPECT_EQ(storedPage(2, 1), PAGESTREAM(small));
  // A page without records is the empty page.
  EXPECT_EQ(storedPage(7, 1), PAGESTREAM(editorBlock()));
}

// The insert fails after the old records were deleted: the save stops there, says so, and
// the old page is still on file whole.
TEST_F(Storage, FailedInsertLeavesTheOldPage) {
  fillPage(S, 3, 'o');
  ASSERT_TRUE(SAVEPAGE(S, 5));
  const std::string old = PAGESTREAM(S);
  for (int failAt : {1, 2}) {
    VxState N = editorBlock();
    fillPage(N, 3, 'n');
    int calls = 0;
    auto failing = [&](BtSlotTable& bt, int slot) {
      return ++calls == failAt ? Status::IoError : BTINSERT(bt, slot);
    };
    Recorder& rec = record("{Esc}");
    EXPECT_FALSE(SAVEPAGE(N, 5, failing));
    EXPECT_EQ(calls, failAt);  // nothing written after the failure
    EXPECT_NE(seen(rec).find("Unable to save form record, page 1."), std::string::npos);
    EXPECT_NE(seen(rec).find("Record index = " + std::to_string(failAt) + "."), std::string::npos);
    EXPECT_EQ(records(), (Recs{{5, 1}, {5, 2}, {5, 3}}));
    EXPECT_EQ(storedPage(5, 1), old);
    EXPECT_EQ(N.BT.BTISOPEN[kDefnSlot], 0);
  }
}

// The program dies in the middle of a save: the next start finds the old page.
TEST_F(Storage, SaveKilledHalfWayLeavesTheOldPage) {
  fillPage(S, 3, 'o');
  ASSERT_TRUE(SAVEPAGE(S, 6));
  const std::string old = PAGESTREAM(S);
  stopRecordManager();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    VxState N = editorBlock();
    fillPage(N, 3, 'n');
    int calls = 0;
    SAVEPAGE(N, 6, [&](BtSlotTable& bt, int slot) {
      if (++calls == 3) _exit(9);
      return BTINSERT(bt, slot);
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 9);
  EXPECT_EQ(records(), (Recs{{6, 1}, {6, 2}, {6, 3}}));
  EXPECT_EQ(storedPage(6, 1), old);
}

// A save that the power cuts at any of its writes (every write since a file's last sync
// lost): after the restart the page on file is the old one or the new one, whole.
TEST_F(Storage, SaveCutByAPowerCutLeavesTheOldPageOrTheNew) {
  fillPage(S, 3, 'o');
  ASSERT_TRUE(SAVEPAGE(S, 6));
  const std::string old = PAGESTREAM(S);
  VxState N = editorBlock();
  fillPage(N, 4, 'n');
  const std::string fresh = PAGESTREAM(N);
  int cuts = 0;
  for (long cutAt = 0;; cutAt += 2) {
    SCOPED_TRACE("power cut at write " + std::to_string(cutAt));
    stopRecordManager();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      faultvfs::install();
      faultvfs::cutAt = cutAt;
      _exit(SAVEPAGE(N, 6) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const std::string now = storedPage(6, 1);
    if (WEXITSTATUS(status) == 0) {
      EXPECT_EQ(now, fresh) << "the save that went through";
      break;
    }
    ASSERT_EQ(WEXITSTATUS(status), faultvfs::kPowerCut);
    ++cuts;
    EXPECT_TRUE(now == old || now == fresh) << "a page half saved";
    // The next trial starts from the old page again.
    if (now == fresh) {
      ASSERT_TRUE(SAVEPAGE(S, 6));
    }
  }
  EXPECT_GT(cuts, 3);
}

TEST_F(Storage, NewTitleAsksForAnUnusedName) {
  addTitle("EXISTING", 7);
  addTitle("OTHER PROGRAM", 9, "ARXXXXXX");
  // Enter on nothing beeps, Up beeps, a used name is refused, then a new name is taken.
  Recorder& rec = record("{Enter}{Up}EXISTING{Enter}{Esc}Shop Invoice  {Enter}");
  FormChoice made = NEWTITLE(S);
  EXPECT_EQ(made.number, 10);  // after the highest number of the file
  EXPECT_EQ(made.name, "Shop Invoice");
  EXPECT_EQ(rec.beeps, 3);  // two refusals and the message window
  const std::string screens = seen(rec);
  EXPECT_NE(screens.find("Save Form"), std::string::npos);
  EXPECT_NE(screens.find("New form name:"), std::string::npos);
  EXPECT_NE(screens.find("Form name already used. Please"), std::string::npos);
  EXPECT_EQ(titles(),
            (std::vector<std::string>{"EXISTING=7", "Shop Invoice=10", "OTHER PROGRAM=9"}));
  EXPECT_EQ(S.BT.BTISOPEN[kTitleSlot], 0);

  keys("abc{Esc}");
  EXPECT_EQ(NEWTITLE(S).number, 0);
  EXPECT_EQ(titles().size(), 3u);
}

// The form numbers of the keys end at 32767: a new form after it is refused, never numbered
// below zero.
TEST_F(Storage, NewTitleAfterTheLastFormNumberIsRefused) {
  addTitle("LAST", 32767);
  Recorder& rec = record("Next{Enter}{Esc}");
  EXPECT_EQ(NEWTITLE(S).number, 0);
  EXPECT_NE(seen(rec).find("No form number is left."), std::string::npos);
  EXPECT_EQ(titles(), std::vector<std::string>{"LAST=32767"});
  EXPECT_EQ(S.BT.BTISOPEN[kTitleSlot], 0);
}

TEST_F(Storage, PickFormListsTheFirstFiftyTitles) {
  Recorder& none = record("{Esc}");
  EXPECT_EQ(PICKFORM(S, "Load Form Definition", "Please select a Form to load", Topic{5}).number,
            0);
  EXPECT_NE(seen(none).find("No Forms are defined."), std::string::npos);

  for (int n = 1; n <= 51; ++n) addTitle("FORM " + std::to_string(100 + n), n);
  keys("{End}{End}{Enter}");  // the foot of the page, then the last item
  FormChoice last = PICKFORM(S, "Load Form Definition", "Please select a Form to load", Topic{5});
  EXPECT_EQ(last.number, 50);
  EXPECT_EQ(last.name, "FORM 150");
  keys("{Esc}");
  EXPECT_EQ(PICKFORM(S, "Load Form Definition", "Please select a Form to load", Topic{5}).number,
            0);

  // A title of another program is listed, but its key is not this program's.
  addTitle("AAA OTHER", 60, "AAAAAAAA");
  Recorder& other = record("{Home}{Enter}{Esc}");
  EXPECT_EQ(PICKFORM(S, "Load Form Definition", "Please select a Form to load", Topic{5}).number,
            0);
  EXPECT_NE(seen(other).find("Can not load Form ... probably already in use."), std::string::npos);
  EXPECT_EQ(S.BT.BTISOPEN[kTitleSlot], 0);
}

// Save of an untitled form on page two: the name first, then only page two is written.
TEST_F(Storage, SavingPageTwoOfANewForm) {
  S.PAGE = 2;
  S.TEXT(2, 2) = PADR("detail", 140);
  S.DIRTY = -1;
  keys("Detail Form{Enter}");
  EXPECT_EQ(FORMSAVE(S), std::nullopt);
  EXPECT_EQ(S.FORMID, 1);
  EXPECT_EQ(S.FORMNAME, "Detail Form");
  EXPECT_EQ(S.DIRTY, 0);
  EXPECT_EQ(records(), (Recs{{1, 1001}}));
  EXPECT_EQ(titles(), std::vector<std::string>{"Detail Form=1"});

  // A page that cannot be written keeps its unsaved mark.
  S.DEFNFILE = "ARVXGONE";
  S.DIRTY = -1;
  keys("{Esc}");
  FORMSAVE(S);
  EXPECT_EQ(S.DIRTY, -1);
}

TEST_F(Storage, PageKeysReadTheOtherPage) {
  S.TEXT(1, 2) = PADR("page one", 140);
  S.FORMID = 3;
  ASSERT_TRUE(SAVEPAGE(S, 3));
  keys("");
  EXPECT_EQ(PAGETWO(S), LoopCode::Restart);
  EXPECT_EQ(S.PAGE, 2);
  EXPECT_EQ(rtrim(S.TEXT(1, 2)), "");
  EXPECT_EQ(S.WGNFILE[1], 1);  // the default files of an empty page
  EXPECT_EQ(S.WGNFILE[2], 1);
  EXPECT_EQ(S.DIRTY, 0);
  EXPECT_EQ(PAGETWO(S), std::nullopt);  // already there
  EXPECT_EQ(beeps(), 1);

  S.TEXT(1, 2) = PADR("unsaved", 140);
  S.DIRTY = -1;
  keys("{Enter}");  // "Back up"
  EXPECT_EQ(PAGEONE(S), std::nullopt);
  EXPECT_EQ(S.PAGE, 2);
  keys("{Down}{Enter}");  // "Continue without saving"
  EXPECT_EQ(PAGEONE(S), LoopCode::Restart);
  EXPECT_EQ(S.PAGE, 1);
  EXPECT_EQ(rtrim(S.TEXT(1, 2)), "page one");
  EXPECT_EQ(S.WGNFILE[1], 1);  // a page without files gets the default ones
}

TEST_F(Storage, DeletingTheFormBeingEdited) {
  addTitle("KEEP", 1);
  addTitle("GOING", 2);
  S.FORMID = 2, S.FORMNAME = "GOING";
  S.TEXT(1, 2) = PADR("content", 140);
  ASSERT_TRUE(SAVEPAGE(S, 2));
  S.PAGE = 2;
  ASSERT_TRUE(SAVEPAGE(S, 2));
  ASSERT_TRUE(SAVEPAGE(S, 1));
  keys("{Enter}");  // GOING, first in name order
  EXPECT_EQ(FORMDELETE(S), std::nullopt);
  EXPECT_EQ(records(), (Recs{{1, 1001}}));
  EXPECT_EQ(titles(), std::vector<std::string>{"KEEP=1"});
  EXPECT_EQ(S.FORMID, 0);
  EXPECT_EQ(S.FORMNAME, "Untitled");
  EXPECT_EQ(S.DIRTY, -1);
  EXPECT_EQ(rtrim(S.TEXT(1, 2)), "content");
  EXPECT_EQ(S.PAGE, 2);
}

TEST_F(Storage, NewFormAfterTheUnsavedQuestion) {
  S.FORMID = 4, S.FORMNAME = "OLD", S.PAGE = 2, S.HDRLINES = 12;
  CLEARFORM(S);
  S.TEXT(1, 2) = PADR("old text", 140);
  S.DIRTY = -1;
  keys("{Esc}");  // backing up keeps everything
  EXPECT_EQ(FORMNEW(S), std::nullopt);
  EXPECT_EQ(S.FORMNAME, "OLD");
  keys("{Down}{Enter}");
  EXPECT_EQ(FORMNEW(S), LoopCode::Restart);
  EXPECT_EQ(S.FORMID, 0);
  EXPECT_EQ(S.FORMNAME, "Untitled");
  EXPECT_EQ(S.PAGE, 2);  // the page stays
  EXPECT_EQ(S.HDRLINES, 6);
  EXPECT_EQ(rtrim(S.TEXT(1, 2)), "");
  EXPECT_EQ(rtrim(S.WGFILE(1, 1)), "ARJCHDR -VANTORIX");
  EXPECT_EQ(rtrim(S.WGFILE(2, 1)), "ARJCLIN -JC_INV_SCR3");
  EXPECT_EQ(S.DIRTY, 0);
}

TEST_F(Storage, LoadAndCopy) {
  addTitle("INVOICE", 1);
  VxState A = editorBlock();
  A.TEXT(1, 2) = PADR("invoice page one", 140);
  ASSERT_TRUE(SAVEPAGE(A, 1));
  A.PAGE = 2;
  A.TEXT(1, 2) = PADR("invoice page two", 140);
  ASSERT_TRUE(SAVEPAGE(A, 1));

  S.FORMID = 9, S.FORMNAME = "MINE", S.PAGE = 2, S.DIRTY = 0;
  keys("{Enter}{End}{Enter}");  // INVOICE, its page two
  EXPECT_EQ(FORMCOPY(S), LoopCode::Restart);
  EXPECT_EQ(rtrim(S.TEXT(1, 2)), "invoice page two");
  EXPECT_EQ(S.FORMID, 9);
  EXPECT_EQ(S.PAGE, 2);
  EXPECT_EQ(S.DIRTY, -1);

  keys("{Down}{Enter}{Enter}");  // continue without saving, INVOICE
  EXPECT_EQ(FORMLOAD(S), LoopCode::Restart);
  EXPECT_EQ(S.FORMID, 1);
  EXPECT_EQ(S.FORMNAME, "INVOICE");
  EXPECT_EQ(S.PAGE, 1);
  EXPECT_EQ(S.DIRTY, 0);
  EXPECT_EQ(rtrim(S.TEXT(1, 2)), "invoice page one");

  // The definition file cannot be opened: the page in memory keeps its own name.
  S.FORMID = 0, S.FORMNAME = "Untitled";
  S.DEFNFILE = "ARVXGONE";
  Recorder& rec = record("{Enter}{Esc}{Esc}");
  EXPECT_EQ(FORMLOAD(S), std::nullopt);
  EXPECT_NE(seen(rec).find("An error was encountered during file loading."), std::string::npos);
  EXPECT_EQ(S.FORMID, 0);
  EXPECT_EQ(S.FORMNAME, "Untitled");
  EXPECT_EQ(rtrim(S.TEXT(1, 2)), "invoice page one");
}

// A page whose second record has gone loads as far as it can be read, says so naming the form
// and page, and a save writes the whole page again: no record of the old page is left behind.
TEST_F(Storage, DamagedPageLoadsWhatItCanAndSavesWhole) {
  addTitle("BROKEN", 1);
  VxState A = editorBlock();
  fillPage(A, 3, 'x');
  ASSERT_TRUE(SAVEPAGE(A, 1));
  ASSERT_EQ(BTOPEN(S.BT, 20, 0, "ARVXDEFN", ""), Status::Ok);
  ASSERT_EQ(BTGETEQ(S.BT, 20, defnKey(1, 1, 2), Lock::None), Status::Ok);
  ASSERT_EQ(BTDELETE(S.BT, 20), Status::Ok);
  (void)BTCLOSE(S.BT, 20);

  Recorder& rec = record("{Enter}{Esc}");  // BROKEN, then the message
  EXPECT_EQ(FORMLOAD(S), LoopCode::Restart);
  EXPECT_NE(seen(rec).find("Form BROKEN, page 1"), std::string::npos) << seen(rec);
  EXPECT_EQ(S.TEXT(1, 2), std::string(140, 'x'));
  EXPECT_EQ(S.DIRTY, -1);
  ASSERT_TRUE(SAVEPAGE(S, 1));
  const Recs after = records();
  ASSERT_FALSE(after.empty());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], std::make_pair(1, int(i) + 1));
  VxState T = editorBlock();
  const PageRead r = LOADPAGE(T, 1, 1);
  EXPECT_TRUE(r.read);
  EXPECT_FALSE(r.damaged);
  EXPECT_EQ(PAGESTREAM(T), PAGESTREAM(S));
}

}  // namespace
}  // namespace orv
