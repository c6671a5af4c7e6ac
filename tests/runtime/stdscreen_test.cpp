/*
 * Runs the standard screen calls against a scripted HeadlessDisplay and reads the result from the
 * screen buffer, the beep counter and a dump file. SCREENMSG is tested as a prompt that returns an
 * answer and as a plain message, PROMPTLN by its three modes, and the error displays by the keys
 * that end them and by the screen they put back.
 */
#include "runtime/stdscreen.h"
#include "base/pad.h"

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/cp437.h"
#include "runtime/headless.h"
#include "runtime/screen.h"
#include "tests/runtime/tmpdir.h"

namespace orv {

TEST(StdScreen, AnswersAsTypedWithEnterAndEscAsTheirKeys) {
  struct Case {
    const char* keys;
    int len;
    const char* deflt;
    std::string answer;
    int beeps;
  } cases[] = {
      {"REPORT{Enter}", 8, "", "REPORT", 0}, {"{Enter}", 8, "", "\r", 0},
      {"AB{Esc}", 8, "", "\x1b", 0},         {"ABCDEFGHIJ{Enter}", 8, "", "ABCDEFGH", 2},
      {"AB{BS}C{Enter}", 8, "", "AC", 0},    {"{F2}x{Enter}", 8, "", "x", 1},
      {"{Enter}", 1, "Y", "Y", 0},           {"n{Enter}", 1, "Y", "n", 0},
      {"{BS}{Enter}", 1, "Y", "\r", 0},
  };
  for (const Case& c : cases) {
    // A new display for each case, so the beeps counted are its own.
    setDisplay(HeadlessDisplay::fromScript(c.keys));
    COLORS(7, 0);
    EXPECT_EQ(SCREENMSG("T", "Specify Disk Output File Name: ", 25, 1, c.len, c.deflt), c.answer)
        << c.keys;
    EXPECT_EQ(headless()->beeps(), c.beeps) << c.keys;
    EXPECT_FALSE(screen().cursorOn);
  }
}

TEST(StdScreen, StandardScreenAndMessages) {
  setDisplay(HeadlessDisplay::fromScript(""));
  // Without a row the whole standard screen is drawn: frame, title in row 2 and message in row 12.
  SCREENMSG("INVENTORY TO JOB COST POSTING", "NO TRANSACTIONS TO PROCESS");
  EXPECT_EQ(rowText(2), cp437("║") + CENTER("INVENTORY TO JOB COST POSTING", 78) + cp437("║"));
  EXPECT_EQ(rowText(12), CENTER("NO TRANSACTIONS TO PROCESS", 80));
  EXPECT_EQ(rowText(1)[0], cp437("╔")[0]);
  EXPECT_EQ(rtrim(rowText(25)), "");

  // With a row the message goes over what is there, in the current pair.
  PRINTAT(24, 1, "kept");
  COLORS(1, 7);
  SCREENMSG("ignored", "TRANSFERRING CONTROL", 25, 1);
  EXPECT_EQ(rowText(25).substr(0, 20), "TRANSFERRING CONTROL");
  EXPECT_EQ(cellAt(25, 1).attr, 0x71);
  EXPECT_EQ(rowText(24).substr(0, 4), "kept");
  EXPECT_EQ(rowText(2).substr(1, 5), CENTER("INVENTORY TO JOB COST POSTING", 78).substr(0, 5));
}

TEST(StdScreen, PromptLineModes) {
  COLORS(3, 1);
  PROMPTLN(3, "<Enter>=Select,   <Esc>=Return to Menu");
  EXPECT_EQ(rowText(25), PADR("<Enter>=Select,   <Esc>=Return to Menu", 80));
  EXPECT_EQ(cellAt(25, 80).attr, 0x70);
  PROMPTLN(2);
  EXPECT_EQ(rowText(25), std::string(80, ' '));
  // Mode 1 brings back the text given with mode 3, although mode 2 has blanked the row in between.
  PROMPTLN(1);
  EXPECT_EQ(rowText(25), PADR("<Enter>=Select,   <Esc>=Return to Menu", 80));
  EXPECT_EQ(screen().attr, 0x13);  // the caller's pair
}

TEST(StdScreen, ErrorDisplaysWaitForTheirKeysAndRestoreTheScreen) {
  TempDir t;
  std::string dump = t.path() + "/dump";
  // Each row gets its own letter, b to z, so a row restored in the wrong place would show.
  for (int r = 1; r <= 25; ++r) PRINTAT(r, 1, std::string(80, 'a' + r % 26));
  const ScreenState before = screen();

  // The x comes before the dump, so the dump shows the display still standing after a key that
  // does not end it.
  setDisplay(HeadlessDisplay::fromScript("x{dump}{Enter}", dump));
  EXPECT_EQ(ERRSHOW(53, 1200, "INVENTORY TO JOB COST POSTING"), charKey('\r'));
  EXPECT_EQ(headless()->beeps(), 1);
  EXPECT_TRUE(screen().cells == before.cells);

  setDisplay(HeadlessDisplay::fromScript("{Enter}{dump}{Esc}", dump));
  // The length 8 is needed: the key holds a zero byte, at which a plain C string would end. That
  // byte and the \x01 appear as dots below.
  BTERRSHOW({17, 212, 0, std::string("IVJC\0\x01  ", 8), "IVJC", "POSTING", "Record locked", 84});
  EXPECT_EQ(headless()->beeps(), 1);  // Enter does not end it
  EXPECT_TRUE(screen().cells == before.cells);

  const std::string all = readText(dump);
  for (const char* want : {"Run-time error 53: File not found", "in statement 1200",
                           "<Enter>=Retry   <Esc>=Exit", "Slot:       17   Operation: 212",
                           "Key:        IVJC..", "Status:     84  Record locked", " POSTING "})
    EXPECT_NE(all.find(want), std::string::npos) << want;
}

}  // namespace orv
