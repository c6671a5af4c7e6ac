#include "posting/postscreen.h"
#include "posting/recapout.h"

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "postfix.h"
#include "runtime/display.h"
#include "runtime/headless.h"
#include "runtime/screen.h"

namespace orv {
namespace {

PostBlock keysBlock() {
  PostBlock b;
  b.ENTERKEY = "\r", b.ESCKEY = "\x1b", b.NORMFG = 7, b.NORMBG = 0;
  return b;
}

TEST(PostScreen, PromptsWaitForTheirKeys) {
  PostBlock blk = keysBlock();
  PostScreen ui(blk);
  auto d = std::make_unique<posttest::SeenDisplay>("a{Enter}{F1}{Esc}x{Enter}");
  const posttest::SeenDisplay& shown = *d;
  setDisplay(std::move(d));
  ui.pageStatus();
  EXPECT_TRUE(ui.lockActive());
  EXPECT_TRUE(
      shown.saw("LOCK ACTIVE                                 <Enter>=Retry,   <Esc>=Abort/Exit"));
  // Enter goes back to posting: the status line is the run's again.
  EXPECT_EQ(rtrim(rowText(25)), "<Esc> = Abort print");
  EXPECT_FALSE(ui.lockActive());
  ui.pageStatus();
  ui.updateConflict();
  EXPECT_TRUE(
      shown.saw("UPDATE CONFLICT - Must Re-Inquire & Update                   <Enter>=Continue"));
  EXPECT_EQ(rtrim(rowText(25)), "<Esc> = Abort print");
  EXPECT_THROW(ui.lockActive(), KeysExhausted);
}

TEST(PostScreen, AbortConfirmation) {
  PostBlock blk = keysBlock();
  PostScreen ui(blk);
  struct Case {
    const char* keys;
    bool abort;
  } cases[] = {
      {"{Enter}", true}, {"y{Enter}", true}, {"n{Enter}", false}, {"Q{Enter}{Esc}N{Enter}", false}};
  for (auto c : cases) {
    setDisplay(HeadlessDisplay::fromScript(c.keys));
    ui.pageStatus();
    EXPECT_EQ(ui.confirmAbort(), c.abort) << c.keys;
    if (!c.abort) {
      EXPECT_EQ(rtrim(rowText(25)), "<Esc> = Abort print") << c.keys;
    }
  }
}

TEST(PostScreen, EndingAndNothingToPost) {
  PostBlock blk = keysBlock();
  PostScreen ui(blk);
  setDisplay(HeadlessDisplay::fromScript("x{Esc}"));
  ui.noTransactions();
  EXPECT_NE(rowText(12).find("NO TRANSACTIONS TO PROCESS"), std::string::npos);
  EXPECT_EQ(rtrim(rowText(25)), "<Esc> = Return to Menu");
  ui.ending("RETURNING TO MENU");
  EXPECT_EQ(rtrim(rowText(25)), "RETURNING TO MENU");
  EXPECT_EQ(rowText(12), std::string(80, ' '));
}

TEST(PostScreen, TheItemFollowsItsMessageAndTheEndingIsSeen) {
  PostBlock blk = keysBlock();
  PostScreen ui(blk);
  auto d = std::make_unique<posttest::SeenDisplay>("");
  const posttest::SeenDisplay& shown = *d;
  setDisplay(std::move(d));
  ui.processing();
  ui.showItem("CEMENT-PORT-94");
  EXPECT_EQ(rowText(13).substr(30, 31), "PROCESSING ITEM: CEMENT-PORT-94");
  // The next program is started without a key read in between.
  ui.ending("TRANSFERRING CONTROL");
  EXPECT_TRUE(shown.saw("TRANSFERRING CONTROL"));
}

TEST(PostScreen, ARecapThatCannotBeWrittenIsReportedAtOnceWithItsFile) {
  posttest::Install in;
  PostBlock blk = in.block();
  PostScreen ui(blk);
  std::filesystem::create_symlink("/dev/full", in.dir + "/ACCT/WORK/FULL.OUT");
  // Enter writes again (and fails again), Esc gives up.
  auto d = std::make_unique<posttest::SeenDisplay>("{Down}{Down}{Enter}FULL{Enter}{Enter}{Esc}");
  const posttest::SeenDisplay& shown = *d;
  setDisplay(std::move(d));
  auto out = ui.chooseOutput(blk);
  ASSERT_TRUE(out);
  size_t written = 1;
  EXPECT_FALSE(writeRecap(ui, *out, std::string(100, 'x'), written));
  EXPECT_EQ(written, 0u);
  EXPECT_TRUE(shown.saw("Run-time error 61: Disk full"));
  EXPECT_TRUE(shown.saw("C:\\ACCT\\WORK\\FULL.OUT: No space left on device"));
}

}  // namespace
}  // namespace orv
