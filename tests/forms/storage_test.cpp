// The form storage without the designer: what each transaction reports, and what it leaves on
// file, on a demo installation whose form files are empty.
#include "forms/storage.h"

#include <gtest/gtest.h>

#include "recman/btrv.h"
#include "runtime/install.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"

namespace orv {
namespace {

class FormStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string demo = testing::makeDemo(dir_);
    testing::emptyForms(demo);
    loadInstall(demo + "/orvane.toml");
  }
  void TearDown() override {
    std::string k(64, ' '), d(128, ' ');
    Status st = Status::Ok;
    BTRV(Op::Stop, st, k, 0, d, 0, 1);
  }
  // A page whose header's first line is text.
  static std::string page(const std::string& text) {
    StoredPage p;
    p.text(1, 1) = text;
    return pageStream(p);
  }
  std::string onFile(int form, int n) {
    const Streams s = READFORM(bt, files, form);
    EXPECT_EQ(s.result.outcome, Stored::Done);
    return n == 1 ? s.one : s.two;
  }
  TempDir dir_;
  BtSlotTable bt;
  const FormFiles files = designerForms();
};

TEST_F(FormStorage, EachTransactionSaysWhatItDid) {
  const std::string one = page("ONE"), two = page("TWO"), three = page("THREE");
  Stored r = STOREFORM(bt, files, "INVOICE", {{1, one}}, false);
  EXPECT_EQ(r.outcome, Stored::Done);
  EXPECT_EQ(r.form, 1);
  EXPECT_EQ(STOREFORM(bt, files, "INVOICE", {{1, two}}, false).step, Stored::Exists);
  EXPECT_EQ(onFile(1, 1), one);
  EXPECT_EQ(STOREFORM(bt, files, "INVOICE", {{1, two}}, true).form, 1);
  EXPECT_EQ(onFile(1, 1), two);
  EXPECT_EQ(onFile(1, 2), "");
  EXPECT_EQ(FORMFIND(bt, files, "INVOICE").form, 1);
  EXPECT_EQ(FORMFIND(bt, files, "STATEMENT").outcome, Stored::Gone);
  const Titles t = FORMTITLES(bt, files);
  EXPECT_EQ(t.forms, (std::vector<std::pair<int, std::string>>{{1, "INVOICE"}}));

  // A save that checks sees a page changed since the stamp it was loaded with.
  r = SAVEPAGE(bt, files, 1, "INVOICE", 1, three, pageStamp(one), SaveMode::Check);
  EXPECT_EQ(r.outcome, Stored::Changed);
  EXPECT_EQ(onFile(1, 1), two);
  r = SAVEPAGE(bt, files, 1, "INVOICE", 1, three, pageStamp(two), SaveMode::Check);
  EXPECT_EQ(r.outcome, Stored::Done);
  EXPECT_EQ(r.stamp, pageStamp(three));
  // An insert that fails leaves the page as it was and names the record.
  const RecordInsert failing = [](BtSlotTable&, int) { return statusFromNumber(18); };
  r = SAVEPAGE(bt, files, 1, "INVOICE", 2, one, pageStamp(""), SaveMode::Check, failing);
  EXPECT_EQ(r.step, Stored::Insert);
  EXPECT_EQ(r.seq, 1);
  EXPECT_EQ(onFile(1, 2), "");

  EXPECT_EQ(FORMHELD(bt, files, "INVOICE", 1).outcome, Stored::Done);
  EXPECT_EQ(FORMHELD(bt, files, "INVOICE", 2).outcome, Stored::Gone);
  EXPECT_EQ(DELFORM(bt, files, "INVOICE", 1, 1, pageStamp(two)).outcome, Stored::Changed);
  EXPECT_EQ(DELFORM(bt, files, "INVOICE", 1, 1, pageStamp(three)).outcome, Stored::Done);
  EXPECT_EQ(DELFORM(bt, files, "INVOICE", 1, 0, "").outcome, Stored::Gone);
  EXPECT_EQ(onFile(1, 1), "");
  // Overwriting a form deleted meanwhile gives it its title back.
  r = SAVEPAGE(bt, files, 1, "INVOICE", 1, one, "", SaveMode::Overwrite);
  EXPECT_EQ(r.outcome, Stored::Done);
  EXPECT_EQ(FORMFIND(bt, files, "INVOICE").form, 1);
  EXPECT_EQ(onFile(1, 1), one);
}

TEST_F(FormStorage, AFileThatWillNotOpenIsNamed) {
  FormFiles missing = files;
  missing.titles = "NOTITLES";
  for (const Stored& r : {FORMFIND(bt, missing, "INVOICE"),
                          STOREFORM(bt, missing, "INVOICE", {{1, page("X")}}, false),
                          SAVEPAGE(bt, missing, 1, "INVOICE", 1, page("X"), "", SaveMode::Check)}) {
    EXPECT_EQ(r.outcome, Stored::Failed);
    EXPECT_EQ(r.step, Stored::Open);
    EXPECT_EQ(r.file, "NOTITLES");
    EXPECT_NE(r.status, Status::Ok);
  }
  EXPECT_NE(FORMTITLES(bt, missing).status, Status::Ok);
}

}  // namespace
}  // namespace orv
