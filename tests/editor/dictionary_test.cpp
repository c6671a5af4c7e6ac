/*
 * Loads dictionary files of a demo installation into groups 1 and 2 of a VxState and checks the
 * counts, padded names and field descriptors DDFLOAD leaves, then the pick list DDFLIST fills and
 * the names typeName returns. The fixture builds the installation once for its tests, while a test
 * makes its own VxState and scripts its keys first, since a message window waits for one.
 */
#include "editor-shared/dictionary.h"
#include "base/pad.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/bytes.h"
#include "runtime/headless.h"
#include "runtime/install.h"
#include "runtime/screen.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"

namespace orv {
namespace {

// The demo installation, made once for these tests.
class Dictionary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    loadInstall(testing::makeDemo(*dir_) + "/orvane.toml");
  }
  static void TearDownTestSuite() { dir_.reset(); }
  // Keys for the message windows; the number of messages shown is the beeps on showing.
  void keys(const std::string& script) { setDisplay(HeadlessDisplay::fromScript(script)); }
  // Counted by the display that keys() installed last, so a test calls keys() before it asks for
  // beeps.
  int beeps() { return headless()->beeps(); }
  static inline std::unique_ptr<TempDir> dir_;
};

TEST_F(Dictionary, LoadsAFileAndItsFields) {
  keys("");
  VxState S;
  ASSERT_EQ(DDFLOAD(S, "ARJCHDR -VANTORIX", 1), 0);
  EXPECT_EQ(S.WGNFILE[1], 1);
  EXPECT_EQ(S.WGFILE(1, 1), PADR("ARJCHDR -VANTORIX", 20));
  EXPECT_EQ(S.WGNFLD[1], 23);
  EXPECT_EQ(S.WGFLD(1, 1), "INVOICE NUMBER");
  EXPECT_EQ(S.WGFLD(1, 21), "AMOUNT~DUE");
  // Fourteen bytes: 16-bit numbers at offsets 0, 2, 4, 7 and 9, single bytes at 6 and 11, two
  // characters at 12.
  std::string desc = mki(1) + mki(18) + mki(10) + std::string(1, '\0') + mki(0) + mki(8) +
                     std::string(1, '\0') + "X ";
  EXPECT_EQ(S.WGDESC(1, 1), desc);
  EXPECT_EQ(S.CANTOTAL, 0);  // only the line-item group counts
  EXPECT_EQ(S.BT.BTISOPEN[1], 0);
  // The same file again: a second entry with its fields again.
  ASSERT_EQ(DDFLOAD(S, "ARJCHDR -VANTORIX", 1), 0);
  EXPECT_EQ(S.WGNFILE[1], 2);
  EXPECT_EQ(S.WGNFLD[1], 46);
  EXPECT_EQ(getI16(S.WGDESC(1, 24), 0), 2);
  ASSERT_EQ(DDFLOAD(S, "ARJCLIN -JC_INV_SCR3", 2), 0);
  EXPECT_EQ(S.CANTOTAL, -1);
  EXPECT_EQ(beeps(), 0);
}

TEST_F(Dictionary, LimitsAndMissingFiles) {
  keys("{Esc}{Esc}");
  VxState S;
  // With 240 of 250 entries taken, 10 of the file's 23 fields fit; the load still returns 0 but
  // shows a message.
  S.WGNFLD[1] = 240;
  ASSERT_EQ(DDFLOAD(S, "ARJCHDR -VANTORIX", 1), 0);
  EXPECT_EQ(S.WGNFLD[1], 250);
  EXPECT_EQ(S.WGFLD(1, 250), "BILL TO ADDRESS 1");  // the tenth field is the last one in
  EXPECT_EQ(beeps(), 1);                            // the message
  EXPECT_EQ(DDFLOAD(S, "NOSUCH", 2), -1);
  EXPECT_EQ(S.WGNFILE[2], 0);
  EXPECT_EQ(beeps(), 2);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(DDFLOAD(S, "ARCUST  -CUSTOMERS", 2), 0);
  S.WGNFILE[2] = 5;
  EXPECT_EQ(DDFLOAD(S, "ARCUST  -CUSTOMERS", 2), -1);  // the group's tables are full
  EXPECT_EQ(S.WGNFILE[2], 5);
  EXPECT_EQ(S.BT.BTISOPEN[1], 0);
}

TEST_F(Dictionary, ListsTheDataFilesBeforeTheDictionaryEntries) {
  keys("");
  VxState S;
  // Eight names are expected, so entry 9 shows that DDFLIST leaves what lies past its last name.
  S.PICKLIST[9] = "old";
  ASSERT_EQ(DDFLIST(S), 0);
  const char* names[] = {"ARCUST  -CUSTOMERS",   "ARJCHDR -VANTORIX",    "ARJCLIN -JC_INV_SCR3",
                         "ARSLSP  -SALESPEOPLE", "ARTERMS -TERMS CODES", "IVITEM  -ITEM MASTER",
                         "JCCOST  -COST CODES",  "JCJOB   -JOB MASTER"};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(S.PICKLIST[i], PADR(names[i - 1], 20)) << i;
  EXPECT_EQ(S.PICKLIST[9], "old");
}

// Type 9 is named by its length: 4 and 8 have names, 6 has none.
TEST(DictionaryTypes, DisplayNames) {
  EXPECT_EQ(typeName(0, 25), "STRING (length = 25)");
  EXPECT_EQ(typeName(1, 2), "INTEGER");
  EXPECT_EQ(typeName(9, 4), "SINGLE PRECISION");
  EXPECT_EQ(typeName(9, 8), "DOUBLE PRECISION");
  EXPECT_EQ(typeName(9, 6), "UNSUPPORTED");
  EXPECT_EQ(typeName(8, 8), "UNSUPPORTED");
}

}  // namespace
}  // namespace orv
