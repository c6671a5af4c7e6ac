/*
 * Drives the real PostScreen with scripted keys and checks both the rows on the screen and the
 * answers it returns. A display has to be installed with setDisplay before a prompt is used, and
 * each new one brings its own script. Text that is already gone when a call returns is looked up
 * in SeenDisplay, which remembers what was shown; rowText gives only the current screen. The
 * signal test runs its prompts in child processes, since there the stop must end a real wait.
 */
#include "posting/postscreen.h"
#include "posting/recapout.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "base/bytes.h"
#include "postfix.h"
#include "runtime/display.h"
#include "runtime/headless.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "runtime/terminal.h"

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
  // One script serves all the prompts in turn: the first takes a and Enter, the second F1 and Esc,
  // the third x and Enter. Keys that a prompt does not accept are skipped.
  auto d = std::make_unique<posttest::SeenDisplay>("a{Enter}{F1}{Esc}x{Enter}");
  // Taken before the move, as setDisplay takes over ownership; the reference is good only while
  // this display stays installed.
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
  // With the script used up, a further prompt throws instead of waiting for ever.
  EXPECT_THROW(ui.lockActive(), KeysExhausted);
}

// A hangup or SIGTERM while a prompt waits for its key ends the wait at once (as the stop of
// a run between groups does), instead of waiting for somebody to answer.
TEST(PostScreen, AStopSignalEndsAWaitingPromptAtOnce) {
  struct Prompt {
    const char* what;
    std::function<void(PostScreen&)> ask;
  } prompts[] = {
      {"LOCK ACTIVE", [](PostScreen& ui) { ui.lockActive(); }},
      {"the recap's error display", [](PostScreen& ui) { ui.outputFailed(61, "disk full"); }},
      {"the offer of unlisted lines", [](PostScreen& ui) { ui.unlisted(63, "01/03/27", "17:28:51", "ST1"); }},
  };
  for (const Prompt& p : prompts) {
    for (int sig : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(p.what) + (sig == SIGTERM ? ", TERM" : ", HUP"));
      // The child reads its keys from this pipe, into which nothing is ever written.
      int keys[2];
      ASSERT_EQ(pipe(keys), 0);
      pid_t pid = fork();
      if (pid == 0) {
        dup2(keys[0], 0);
        close(keys[1]);
        // Has to come before the prompt, so that the signal arrives as StopRequested instead of
        // killing the child outright.
        deferStopSignals();
        setDisplay(HeadlessDisplay::fromStdin(""));
        PostBlock blk = keysBlock();
        PostScreen ui(blk);
        try {
          p.ask(ui);
        } catch (const StopRequested&) {
          // Status 7 means the stop was thrown out of the prompt, 1 that the prompt returned by
          // itself. _exit keeps the child from running the test program's own exit handlers.
          _exit(7);
        }
        _exit(1);
      }
      close(keys[0]);  // the write end stays open: no key ever comes, nor the end of the script
      // Gives the child time to reach its prompt, so that the signal meets a wait already under
      // way.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      kill(pid, sig);
      int status = -1;
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // A child reaped in the loop no longer exists, so kill fails and its status is judged below.
      // One that is still running is killed and reaped here, so no process outlives the test.
      if (kill(pid, 0) == 0 && waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the prompt still waits for a key";
      } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
      }
      close(keys[1]);
    }
  }
}

// The offer of a run's unlisted lines is said whole, however long the station's name.
TEST(PostScreen, TheOfferOfUnlistedLinesFitsTheScreen) {
  PostBlock blk = keysBlock();
  PostScreen ui(blk);
  for (std::string station : {"ST1", "STATION8"}) {
    setDisplay(HeadlessDisplay::fromScript("{Esc}"));
    EXPECT_FALSE(ui.unlisted(63, "01/03/27", "17:28:51", station));
    std::string said;
    // The sentence is 90 or 95 characters long, more than a row of 80 holds, so its rows are
    // trimmed and joined with single blanks before the comparison.
    for (int row = 11; row <= 14; ++row) {
      std::string t = rtrim(rowText(row));
      t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
      if (!t.empty()) said += (said.empty() ? "" : " ") + t;
    }
    EXPECT_EQ(said, "63 posted transactions of the run of 01/03/27 17:28:51 on station " + station +
                        " are not on its recap");
  }
}

TEST(PostScreen, AbortConfirmation) {
  PostBlock blk = keysBlock();
  PostScreen ui(blk);
  struct Case {
    const char* keys;
    // Enter alone means yes. In the last case neither Q nor Esc settles the question; only the N
    // does.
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
  // Returns at the Esc, having skipped the x, and leaves its message standing; ending then blanks
  // row 12.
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
  // The empty script has no key to give, so ending must put its text on the display without
  // waiting for one.
  auto d = std::make_unique<posttest::SeenDisplay>("");
  const posttest::SeenDisplay& shown = *d;
  setDisplay(std::move(d));
  ui.processing();
  ui.showItem("CEMENT-PORT-94");
  // The message with its blank takes 17 columns and the item 14, which makes the 31 compared.
  EXPECT_EQ(rowText(13).substr(30, 31), "PROCESSING ITEM: CEMENT-PORT-94");
  // The next program is started without a key read in between.
  ui.ending("TRANSFERRING CONTROL");
  EXPECT_TRUE(shown.saw("TRANSFERRING CONTROL"));
}

TEST(PostScreen, ARecapThatCannotBeWrittenIsReportedAtOnceWithItsFile) {
  posttest::Install in;
  PostBlock blk = in.block();
  PostScreen ui(blk);
  // Every write to /dev/full fails for lack of space, so the link gives a file that can be opened
  // but not written.
  std::filesystem::create_symlink("/dev/full", in.dir + "/ACCT/WORK/FULL.OUT");
  // Enter writes again (and fails again), Esc gives up.
  auto d = std::make_unique<posttest::SeenDisplay>("{Down}{Down}{Enter}FULL{Enter}{Enter}{Esc}");
  const posttest::SeenDisplay& shown = *d;
  setDisplay(std::move(d));
  auto out = ui.chooseOutput(blk);
  ASSERT_TRUE(out);
  // Starts at 1 so that the 0 checked below must have been set by writeRecap.
  size_t written = 1;
  EXPECT_FALSE(writeRecap(ui, *out, std::string(100, 'x'), written));
  EXPECT_EQ(written, 0u);
  EXPECT_TRUE(shown.saw("Run-time error 61: Disk full"));
  EXPECT_TRUE(shown.saw("C:\\ACCT\\WORK\\FULL.OUT: No space left on device"));
}

}  // namespace
}  // namespace orv
