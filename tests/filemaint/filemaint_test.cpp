// File maintenance driven headless: add, change and delete with the checks and references,
// the import through the same checks, and two stations on one record (the lock wait, and a
// record changed after it was read).
#include <gtest/gtest.h>

#include <fstream>

#include "base/bytes.h"
#include "records/record_file.h"
#include "runtime/install.h"
#include "tests/filemaint/station.h"
#include "tests/matentry/fixture.h"

namespace orv {
namespace {

using namespace orv::entrytest;
using stationtest::Station;

// Runs filemaint in dir with keys; the screens it dumped.
std::vector<std::string> drive(const std::string& dir, const std::string& keys) {
  Station s(bin("filemaint"), dir, "fm");
  EXPECT_TRUE(s.send(keys, 0));
  EXPECT_EQ(s.finish(), 0);  // the keys leave the program
  return s.screens();
}

std::string row(const std::string& screen, int r) {
  size_t at = screen.find('\n');
  for (int i = 1; i < r && at != std::string::npos; ++i) at = screen.find('\n', at + 1);
  return at == std::string::npos ? "" : screen.substr(at + 1, screen.find('\n', at + 1) - at - 1);
}

class FileMaint : public ::testing::Test {
 protected:
  void SetUp() override { dir = makeDemo(tmp); }
  TempDir tmp;
  std::string dir;
};

TEST_F(FileMaint, AddRefusesAKeyOnFileAndAnEmptyKey) {
  auto s = drive(dir,
                 "{Enter}{Enter}C900{Enter}NEW CUSTOMER{F10}"   // added
                 "{Enter}C100{Enter}{F10}{dump}{Esc}{dump}"      // a key on file
                 "{Home}{Del}{Del}{Del}{Del}{F10}{dump}{Esc}"    // an empty key
                 "{Esc}{dump}{Esc}{Esc}");  // nothing typed is left: no question
  ASSERT_EQ(s.size(), 4u);
  EXPECT_TRUE(has(s[0], "A record with this key already exists.")) << s[0];
  EXPECT_TRUE(has(s[1], "cursor 5,30")) << s[1];  // back on the key, as typed
  EXPECT_TRUE(has(row(s[1], 5), "CUSTOMER NUMBER           C100")) << s[1];
  EXPECT_TRUE(has(s[2], "CUSTOMER NUMBER is empty")) << s[2];
  EXPECT_TRUE(has(s[3], "C900                  NEW CUSTOMER")) << s[3];
  const std::string custs = dump(dir, "ARCUST");
  EXPECT_NE(custs.find("C900,NEW CUSTOMER"), std::string::npos) << custs;
  EXPECT_EQ(custs.find("C100,,"), std::string::npos) << custs;
}

TEST_F(FileMaint, F10SavesFromANumberField) {
  // Items: a new item saved with F10 while the cursor is in LIST PRICE.
  drive(dir, "{Down}{Down}{Enter}{Enter}NEW-ITEM{Enter}NEW THING{Enter}{Enter}{Enter}{Enter}"
             "{Enter}4.5{F10}{Esc}{Esc}");
  const std::string items = dump(dir, "IVITEM");
  EXPECT_NE(items.find("NEW-ITEM,NEW THING,"), std::string::npos) << items;
}

TEST_F(FileMaint, ThePromptSaysWhatAFieldTakes) {
  // Cost codes: the prompt of COST TYPE, one character.
  auto s = drive(dir, "{Down}{Down}{Down}{Down}{Enter}{Enter}{dump}{Enter}{Enter}{dump}"
                      "{Esc}{Esc}{Esc}");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(has(s[0], "COST CODE: text of 8 characters ")) << s[0];
  EXPECT_TRUE(has(s[1], "COST TYPE: text of 1 character ")) << s[1];
}

TEST_F(FileMaint, AFieldThatNamesAnotherFileSaysWhatF2Lists) {
  // Customers: by the names the users know, as the pick list's title does.
  auto s = drive(dir,
                 "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
                 "{dump}{Enter}{dump}{F2}{dump}{Esc}{dump}{Esc}{Esc}{Esc}{Esc}");
  ASSERT_EQ(s.size(), 4u);
  EXPECT_TRUE(has(s[0], "TERMS CODE: a whole number; F2 lists the terms codes ")) << s[0];
  EXPECT_TRUE(has(s[1], "SALESPERSON: text of 3 characters; F2 lists the salespeople ")) << s[1];
  EXPECT_TRUE(has(s[2], "SALESPEOPLE")) << s[2];
  // While the list is up the key line gives its keys, and the form's come back after it.
  EXPECT_TRUE(has(row(s[2], 25), "<Enter>=Select,   <F1>=Help,   <Esc>=Back")) << s[2];
  EXPECT_TRUE(has(row(s[3], 25), "<F2>=List  <F10>=Save")) << s[3];
}

TEST_F(FileMaint, ChangeKeepsTheKeyAndChecksReferences) {
  // Jobs: the first job's customer changed to one not on file, refused; then its name.
  auto s = drive(dir,
                 "{Down}{Enter}{Down}{Enter}{Enter}"
                 "{dump}{Enter}C998{F10}{dump}{Esc}"
                 "{Up}{Home}NEW NAME{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}"
                 "{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Down}C100{F10}{dump}{Esc}{Esc}");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_TRUE(has(s[0], "cursor 6,30")) << s[0];  // the job number stays as it is
  EXPECT_TRUE(has(s[1], "CUSTOMER NUMBER no customer C998 on file")) << s[1];
  EXPECT_EQ(rtrim(row(s[1], 25)), " <Esc>=Continue") << s[1];  // the message's key
  EXPECT_TRUE(has(s[2], "10045001002           NEW NAME")) << s[2];
  EXPECT_NE(dump(dir, "JCJOB").find("10045001002,NEW NAME,C100,"), std::string::npos);
}

TEST_F(FileMaint, DeleteAsksWhenReferredToAndRefusesWhatThePostingNeeds) {
  // A customer with jobs: asked, then deleted.
  auto s = drive(dir, "{Enter}{Down}{Enter}{Down}{Down}{Enter}{dump}{Esc}{dump}{Down}{Enter}{Esc}"
                      // An item location with cost layers: refused.
                      "{Down}{Down}{Down}{Enter}{Down}{Enter}{Down}{Down}{Enter}{dump}{Esc}{Esc}"
                      // A job that pending transactions name (found by a look through them all).
                      "{Up}{Up}{Enter}{Down}{Enter}{Down}{Down}{Enter}{dump}{Esc}{Enter}{Esc}{Esc}");
  ASSERT_EQ(s.size(), 4u);
  EXPECT_TRUE(has(s[3], "3 pending transaction records (IVJC)")) << s[3];
  EXPECT_TRUE(has(s[0], "Other records refer to this one:")) << s[0];
  EXPECT_TRUE(has(s[0], "4 job records (JCJOB)")) << s[0];
  EXPECT_TRUE(has(s[1], "Keep the record")) << s[1];
  EXPECT_TRUE(has(s[2], "This record cannot be deleted: the posting needs it for")) << s[2];
  EXPECT_TRUE(has(s[2], "3 cost layer records (IVLAYER)")) << s[2];
  EXPECT_EQ(dump(dir, "ARCUST").find("C100,"), std::string::npos);
  EXPECT_NE(dump(dir, "IVLOC").find("CEMENT-PORT-94,MAIN,"), std::string::npos);
}

TEST_F(FileMaint, ImportGoesThroughTheChecks) {
  std::ofstream(dir + "/in.csv") << "customer_number,customer_name,salesperson\n"
                                    "C700,SEVEN,S01\nC100,DUPLICATE,S01\nC800,EIGHT,S99\n";
  const std::string before = dump(dir, "ARCUST");
  Output r = run(inDir(dir, quote(bin("filemaint")) + " --import in.csv --file ARCUST"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "in.csv:3: customer_number: A record with this key already exists.\n"
            "in.csv:4: salesperson: no salesperson S99 on file\n"
            "filemaint: nothing imported\n");
  EXPECT_EQ(dump(dir, "ARCUST"), before);
  std::ofstream(dir + "/in.csv") << "customer_number,customer_name\nC700,SEVEN\n";
  r = run(inDir(dir, quote(bin("filemaint")) + " --import in.csv --file ARCUST"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(dump(dir, "ARCUST").find("C700,SEVEN"), std::string::npos);
  EXPECT_EQ(run(inDir(dir, quote(bin("filemaint")) + " --import in.csv --file IVJC")).status, 2);
}

TEST_F(FileMaint, TwoStationsOnOneRecord) {
  loadInstall(dir + "/orvane.toml");
  RecordFile other("ARCUST");
  ASSERT_EQ(other.status(), Status::Ok);
  std::string rec;
  // The other station holds C200 while this one saves it: the lock wait, then a retry.
  ASSERT_EQ(other.find(0, "C200      ", rec, Lock::SingleNoWait), Status::Ok);
  Station st(bin("filemaint"), dir, "st1");
  ASSERT_TRUE(st.send("{Enter}{Down}{Down}{Enter}{Enter}{Home}SECOND NAME{F10}{dump}", 1));
  EXPECT_TRUE(has(row(st.screens()[0], 25), "LOCK ACTIVE")) << st.screens()[0];
  ASSERT_EQ(other.unlock(), Status::Ok);
  ASSERT_TRUE(st.send("{Enter}{dump}", 2));
  EXPECT_TRUE(has(st.screens()[1], "C200                  SECOND NAME   ")) << st.screens()[1];

  // C300 changed by the other station after this one read it: said, and reloaded.
  ASSERT_TRUE(st.send("{Down}{Down}{Down}{Enter}{Enter}{Home}MINE{dump}", 3));
  ASSERT_EQ(other.find(0, "C300      ", rec, Lock::SingleNoWait), Status::Ok);
  putText(rec, 10, 30, "THEIRS");
  ASSERT_EQ(other.update(rec), Status::Ok);
  ASSERT_TRUE(st.send("{F10}{dump}{Esc}{Enter}{dump}", 5));
  EXPECT_TRUE(has(st.screens()[3], "This record was changed at another station after you read it."))
      << st.screens()[3];
  EXPECT_TRUE(has(row(st.screens()[4], 6), "CUSTOMER NAME             THEIRS")) << st.screens()[4];
  ASSERT_TRUE(st.send("{F10}{Esc}{Esc}", 5));
  EXPECT_EQ(st.finish(), 0);
  const std::string custs = dump(dir, "ARCUST");
  EXPECT_NE(custs.find("C300,THEIRS,"), std::string::npos) << custs;
}

}  // namespace
}  // namespace orv
