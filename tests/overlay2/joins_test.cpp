#include "overlay2/joins.h"
#include "base/pad.h"

#include <memory>

#include "base/bytes.h"
#include "editor-shared/dictionary.h"
#include "runtime/install.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

// The demo installation, made once for these tests.
class Join : public ScreenTest {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    loadInstall(testing::makeDemo(*dir_) + "/orvane.toml");
  }
  static void TearDownTestSuite() { dir_.reset(); }

  VxState S;
  void SetUp() override {
    ScreenTest::SetUp();
    S.CURGRP = 1;
    ASSERT_EQ(DDFLOAD(S, "ARJCHDR -VANTORIX", 1), 0);
  }
  bool run() {
    try {
      JOINDLG(S);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }
  static inline std::unique_ptr<TempDir> dir_;
};

TEST_F(Join, IndexListsByKeySize) {
  const struct {
    const char* file;
    int size;
    std::vector<std::pair<int, std::string>> want;  // key number, text
  } cases[] = {
      {"ARCUST  -CUSTOMERS", 10, {{0, "[CUSTOMER NUMBER]"}, {1, "[SORT NAME]"}, {3, "[ZIP CODE]"}}},
      {"ARCUST  -CUSTOMERS", 13, {{2, "[SALESPERSON]+[CUSTOMER NUMBER]"}}},
      {"ARCUST  -CUSTOMERS", 2, {}},
      {"IVITEM  -ITEM MASTER",
       18,
       {{0, "[ITEM NUMBER]"}, {1, "[PRODUCT LINE]+[VENDOR NUMBER]+[VENDO..."}}},
      {"IVITEM  -ITEM MASTER", 14, {{2, "[VENDOR NUMBER]+[VENDOR ITEM NUMBER]"}}},
      {"IVITEM  -ITEM MASTER",
       0,
       {{0, "[ITEM NUMBER]"},
        {1, "[PRODUCT LINE]+[VENDOR NUMBER]+[VENDO..."},
        {2, "[VENDOR NUMBER]+[VENDOR ITEM NUMBER]"}}},
  };
  for (const auto& c : cases) {
    std::vector<IndexEntry> list;
    EXPECT_EQ(IDXLIST(S.BT, c.file, c.size, list), 0) << c.file;
    ASSERT_EQ(list.size(), c.want.size()) << c.file << " " << c.size;
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].keyNo, c.want[i].first) << c.file << " " << c.size;
      EXPECT_EQ(list[i].text, c.want[i].second) << c.file << " " << c.size;
      if (c.size) {
        EXPECT_EQ(list[i].length, c.size);
      }
    }
  }
  EXPECT_EQ(S.BT.BTISOPEN[1], 0);
  EXPECT_EQ(S.BT.BTISOPEN[2], 0);
}

TEST_F(Join, IndexListOfAFileNotInTheDictionary) {
  Recorder& rec = record("{Esc}");
  std::vector<IndexEntry> list{{"x", 1, 0}};
  EXPECT_EQ(IDXLIST(S.BT, "NOSUCH", 0, list), -1);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(showed(rec, "Unable to find file:"));
  EXPECT_EQ(S.BT.BTISOPEN[1], 0);
}

TEST_F(Join, SavedJoin) {
  // The first file, the third field (CUSTOMER NUMBER, 10 bytes), the second index, Save.
  Recorder& rec = record("{Enter}{Down}{Down}{Enter}{Down}{Enter}{Enter}");
  EXPECT_TRUE(run());
  EXPECT_EQ(S.WGNFILE[1], 2);
  EXPECT_EQ(S.WGFILE(1, 2), PADR("ARCUST  -CUSTOMERS", 20));
  EXPECT_EQ(S.WGMARK(1, 1), "");
  EXPECT_EQ(S.WGMARK(1, 2), JOINDEF(1, "ARCUST  -CUSTOMERS", "CUSTOMER NUMBER", "[SORT NAME]"));
  EXPECT_EQ(S.WGNFLD[1], 23 + 14);
  EXPECT_EQ(S.WGFLD(1, 24), "CUSTOMER NUMBER");
  EXPECT_EQ(getI16(S.WGDESC(1, 24), 0), 2);
  EXPECT_EQ(S.DIRTY, -1);
  // What the screen showed before the save question.
  const ScreenState& s = rec.waits.back().screen;
  EXPECT_EQ(text(s, 3, 3, 76),
            "╔════════════════════════════════╡ Join file ╞═════════════════════════════╗");
  EXPECT_EQ(text(s, 5, 3, 76),
            "║  New file name to join:    ARCUST  -CUSTOMERS" + std::string(28, ' ') + "║");
  EXPECT_EQ(text(s, 7, 3, 76),
            "║  Data field to use as key: CUSTOMER NUMBER" + std::string(31, ' ') + "║");
  EXPECT_EQ(text(s, 9, 3, 76),
            "║  Key index into new file:  [SORT NAME]" + std::string(35, ' ') + "║");
  EXPECT_EQ(text(s, 12, 3, 76), "║│ Header/Footer active files:" + std::string(44, ' ') + "│║");
  EXPECT_EQ(text(s, 14, 3, 23), "║│ ARJCHDR -VANTORIX   ");
  EXPECT_EQ(text(s, 22, 3, 76),
            "╠╧════════════════════════════════════════════════════════════════════════╧╣");
  EXPECT_TRUE(shows(s, "Save new joined file"));
}

TEST_F(Join, StepsBackAndRefusals) {
  // A vertically combined field is refused as a key.
  const std::string first = S.WGDESC(1, 1);
  S.WGDESC(1, 1) = std::string(9, '\0') + mki(8) + '\0' + "CV";
  Recorder& cv = record("{Enter}{Enter}{Esc}");
  EXPECT_FALSE(run());
  EXPECT_TRUE(showed(cv, "You may not use a vertically combined field as a key."));
  EXPECT_TRUE(shows(cv.waits.back().screen, "Please select existing data field to use as key"));
  // A horizontally combined one is taken, with the size its descriptor holds.
  S.WGDESC(1, 1) = std::string(9, '\0') + mki(10) + '\0' + "CH";
  Recorder& ch = record("{Enter}{Enter}");
  EXPECT_FALSE(run());
  EXPECT_TRUE(shows(ch.waits.back().screen, "[SORT NAME]"));
  S.WGDESC(1, 1) = first;
  // A key that no index matches (TERMS CODE, 2 bytes).
  Recorder& none = record("{Enter}{Down}{Down}{Down}{Down}{Down}{Enter}{Esc}");
  EXPECT_FALSE(run());
  EXPECT_TRUE(showed(none, "No index fields were found in the selected file which match"));
  EXPECT_TRUE(shows(none.waits.back().screen, "Please select existing data field to use as key"));
  // Esc in the index list goes back to the key field; Esc in the save question lists the
  // indexes again.
  Recorder& back = record("{Enter}{Down}{Down}{Enter}{Esc}");
  EXPECT_FALSE(run());
  EXPECT_TRUE(shows(back.waits.back().screen, "Please select existing data field to use as key"));
  Recorder& again = record("{Enter}{Down}{Down}{Enter}{Enter}{Esc}");
  EXPECT_FALSE(run());
  EXPECT_TRUE(shows(again.waits.back().screen, "Please select key index into new file"));
  EXPECT_TRUE(shows(again.waits.back().screen, "Key Index into ARCUST"));
  // Esc on the key field starts again; Esc on the file list ends. Cancel ends too.
  record("{Enter}{Esc}{Esc}");
  EXPECT_TRUE(run());
  record("{Enter}{Down}{Down}{Enter}{Enter}{Down}{Enter}");
  EXPECT_TRUE(run());
  EXPECT_EQ(S.WGNFILE[1], 1);
  EXPECT_EQ(S.DIRTY, 0);
}

TEST_F(Join, GroupLimits) {
  // Five files: the message comes before the screen is drawn.
  for (int f = 2; f <= 5; ++f) DDFLOAD(S, "JCCOST  -COST CODES", 1);
  Recorder& full = record("{Esc}");
  EXPECT_TRUE(run());
  ASSERT_FALSE(full.waits.empty());
  EXPECT_TRUE(shows(full.waits[0].screen, "The maximum 5 files are already joined."));
  EXPECT_FALSE(shows(full.waits[0].screen, "Join file"));
  // No file: the message over the drawn screen, for the line-item group.
  S = VxState{};
  S.CURGRP = 2;
  Recorder& empty = record("{Esc}");
  EXPECT_TRUE(run());
  ASSERT_FALSE(empty.waits.empty());
  EXPECT_TRUE(shows(empty.waits[0].screen, "No main files have been selected yet."));
  EXPECT_TRUE(shows(empty.waits[0].screen, "║│ Line-item acti"));
}

}  // namespace
}  // namespace orv
