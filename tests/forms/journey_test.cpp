// The designer as a user runs it: vxedit on the demo installation, driven by key scripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "editor-shared/file_slots.h"
#include "recman/btrv.h"
#include "runtime/install.h"
#include "tests/editor/vxrun.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

// Keys (form, record index) of the definition file and "name=number" of the title file, read
// after the programs have ended; and per form the first character of its header's first
// line on page one (record 1: the key, the 13-byte stream header, the head of the first text
// item, its text).
struct OnFile {
  std::vector<std::pair<int, int>> records;
  std::vector<std::string> titles;
  std::map<int, char> firstChar;
  char first(int form) const { return firstChar.contains(form) ? firstChar.at(form) : 0; }
};
OnFile onFile(const VxRunner& vx) {
  loadInstall(vx.demo() + "/orvane.toml");
  BtSlotTable bt;
  OnFile f;
  if (BTOPEN(bt, 1, 0, "ARVXDEFN", "") == Status::Ok) {
    for (Status st = BTGETFIRST(bt, 1, Lock::None); st == Status::Ok;
         st = BTGETNEXT(bt, 1, Lock::None)) {
      f.records.emplace_back(getI16(bt.BTDATA[1], 0), getI16(bt.BTDATA[1], 2));
      if (f.records.back().second == 1) f.firstChar[f.records.back().first] = bt.BTDATA[1][23];
    }
    (void)BTCLOSE(bt, 1);
  }
  if (BTOPEN(bt, 1, 0, "ARVXTITL", "") == Status::Ok) {
    for (Status st = BTGETFIRST(bt, 1, Lock::None); st == Status::Ok;
         st = BTGETNEXT(bt, 1, Lock::None))
      f.titles.push_back(rtrim(getText(bt.BTDATA[1], 10, 40)) + "=" +
                         std::to_string(getI16(bt.BTDATA[1], 50)));
    (void)BTCLOSE(bt, 1);
  }
  std::string k(64, ' '), d(128, ' ');
  Status st = Status::Ok;
  BTRV(Op::Stop, st, k, 0, d, 0, 1);
  return f;
}

// Place a field, edit its parameters, put it down, set a tab stop and a style sheet, save the
// new form under a name and quit; start again, load the form: it is all back.
TEST(FormJourney, SaveQuitStartAgainLoad) {
  VxRunner vx;
  testing::emptyForms(vx.demo());
  const std::string place =
      "INVOICE"
      "{A-o}d{Enter}{Enter}"  // Options / DP Style Sheets: INVOICE.STY
      "{A-d}{Enter}" +
      repeat("{Down}", 13) +
      "{Enter}"                                         // Data Field: INVOICE NUMBER
      "{Down}{Enter}"                                   // one line down, then its parameters:
      "{F8}{Enter}{F8}{Enter}h{Enter}12{Enter}"         // ELITE, BOLD, Heading, length 12,
      "{Enter}{Enter}"                                  // every page, save
      "{Ins}"                                           // put down at line 2, column 8
      "{A-l}t{Enter}"                                   // Layout / Tabs at column 8
      "{A-f}s{Enter}Shop Invoice{Enter}{dump}"          // Form / Save asks for the name
      "{A-f}q{Enter}";                                  // Form / Quit: nothing left unsaved
  VxResult first = vx.run(place);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(first.dumps.size(), 1u);
  EXPECT_EQ(first.dumps[0].row(25),
            " Shop Invoice, page 1" + std::string(45, ' ') + "(J/C Invoice) ");
  OnFile f = onFile(vx);
  EXPECT_EQ(f.titles, std::vector<std::string>{"Shop Invoice=1"});
  EXPECT_EQ(f.records, (std::vector<std::pair<int, int>>{{1, 1}}));

  VxResult again = vx.run("{dump}{A-f}{Enter}{Enter}{dump}" + std::string("{Down}") +
                          repeat("{Right}", 7) + "{C-Enter}{Enter}{dump}");
  EXPECT_EQ(again.status, 3) << again.err;
  ASSERT_EQ(again.dumps.size(), 4u);  // the last one when the keys ran out
  const Dump& fresh = again.dumps[0];
  EXPECT_EQ(fresh.row(25).substr(0, 18), " Untitled, page 1 ");
  const Dump& loaded = again.dumps[1];
  const std::string view5 = loaded.row(5), view6 = loaded.row(6);
  EXPECT_NE(view5.find("│INVOICE  "), std::string::npos);     // from the resource window's edge
  EXPECT_NE(view6.find("INVOICE NUMB "), std::string::npos);  // 12 of the name, no overhang
  EXPECT_NE(loaded.row(2).find("▼"), std::string::npos);      // the tab stop
  EXPECT_EQ(loaded.row(25), " Shop Invoice, page 1" + std::string(45, ' ') + "(J/C Invoice) ");
  EXPECT_NE(loaded.row(16).find("INVOICE.STY"), std::string::npos);  // the form's style sheet
  const Dump& parms = again.dumps[2];
  EXPECT_NE(parms.row(5).find("Field name:  INVOICE NUMBER"), std::string::npos);
  EXPECT_NE(parms.row(11).find("Print pitch:       ELITE"), std::string::npos);
  EXPECT_NE(parms.row(13).find("Print attribute:   BOLD"), std::string::npos);
  EXPECT_NE(parms.row(15).find("Paragraph tag:     Heading"), std::string::npos);
  EXPECT_NE(parms.row(17).find("Print length:           12"), std::string::npos);
}

// Page two of a new form: Save asks for the name and writes page two alone.
TEST(FormJourney, PageTwoOfANewForm) {
  VxRunner vx;
  testing::emptyForms(vx.demo());
  VxResult r = vx.run("{C-PgDn}{dump}DETAIL{A-f}s{Enter}Detail Form{Enter}{dump}{A-f}q{Enter}");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(r.dumps[0].row(25).substr(0, 18), " Untitled, page 2 ");
  EXPECT_EQ(r.dumps[1].row(25).substr(0, 21), " Detail Form, page 2 ");
  OnFile f = onFile(vx);
  EXPECT_EQ(f.titles, std::vector<std::string>{"Detail Form=1"});
  EXPECT_EQ(f.records, (std::vector<std::pair<int, int>>{{1, 1001}}));
}

// Two stations load the demo invoice and type a letter at its top; B saves first. A's save
// is asked about, and each answer does what it says.
TEST(FormJourney, SecondStationSavingIsAsked) {
  const std::string load = "{A-f}{Enter}{Enter}", save = "{A-f}{Down}{Enter}";
  struct Case {
    std::string answer;
    std::vector<std::string> titles;
    char form1, form2;
  };
  const std::vector<Case> cases = {
      {"{Enter}A COPY{Enter}", {"A COPY=2", "JOB COST INVOICE=1"}, 'B', 'A'},  // a new name
      {"{Down}{Enter}", {"JOB COST INVOICE=1"}, 'A', 0},                       // overwrite
      {"{Down}{Down}{Enter}", {"JOB COST INVOICE=1"}, 'B', 0},                 // cancel
      {"{Esc}", {"JOB COST INVOICE=1"}, 'B', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    VxRunner vx;
    auto a = vx.start("a");
    ASSERT_TRUE(a->feed(load + "A{dump}"));
    for (int i = 0; i < 500 && vx.dumps("a").empty(); ++i) ::usleep(20000);
    ASSERT_EQ(vx.dumps("a").size(), 1u);

    VxResult b = vx.run(load + "B" + save + "{dump}");
    ASSERT_EQ(b.dumps.size(), 2u) << b.err;
    EXPECT_FALSE(shows(b.dumps[0], "changed at another station"));
    EXPECT_EQ(onFile(vx).first(1), 'B');

    ASSERT_TRUE(a->feed(save + "{dump}" + c.answer + "{dump}"));
    const ProgExit ax = a->finish();
    EXPECT_EQ(ax.status, 3) << ax.err;
    const std::vector<Dump> screens = vx.dumps("a");
    ASSERT_EQ(screens.size(), 4u) << ax.err;
    EXPECT_TRUE(shows(screens[1], "This form was changed at another station after you loaded it."));
    EXPECT_TRUE(shows(screens[1], "Save under a new name"));
    EXPECT_FALSE(shows(screens[2], "changed at another station"));
    const OnFile f = onFile(vx);
    EXPECT_EQ(f.titles, c.titles);
    EXPECT_EQ(f.first(1), c.form1);
    EXPECT_EQ(f.first(2), c.form2);
  }
}

// Delete of the loaded form after another station saved it asks first.
TEST(FormJourney, DeletingAFormChangedElsewhereIsAsked) {
  const std::string load = "{A-f}{Enter}{Enter}", del = "{A-f}{Down}{Down}{Down}{Enter}{Enter}";
  for (auto [answer, titles] :
       {std::pair{"{Down}{Enter}", std::vector<std::string>{"JOB COST INVOICE=1"}},
        std::pair{"{Enter}", std::vector<std::string>{}}}) {
    SCOPED_TRACE(answer);
    VxRunner vx;
    auto a = vx.start("a");
    ASSERT_TRUE(a->feed(load + "{dump}"));
    for (int i = 0; i < 500 && vx.dumps("a").empty(); ++i) ::usleep(20000);
    ASSERT_EQ(vx.dumps("a").size(), 1u);
    VxResult b = vx.run(load + "B{A-f}{Down}{Enter}{dump}");
    ASSERT_EQ(b.dumps.size(), 2u) << b.err;
    ASSERT_TRUE(a->feed(del + "{dump}" + answer + "{dump}"));
    const ProgExit ax = a->finish();
    const std::vector<Dump> screens = vx.dumps("a");
    ASSERT_EQ(screens.size(), 4u) << ax.err;
    EXPECT_TRUE(shows(screens[1], "This form was changed at another station after you loaded it."));
    EXPECT_TRUE(shows(screens[1], "Delete it anyway"));
    EXPECT_EQ(onFile(vx).titles, titles);
  }
}

}  // namespace
}  // namespace orv
