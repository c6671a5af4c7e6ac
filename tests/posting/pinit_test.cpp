/*
 * Runs the output selection with scripted keys on a headless display and checks what the caller
 * gets back: device, lines per page, an open channel, or selection 0 when the user leaves. A
 * fixture holds the temporary installation, the block and the menu options that PINIT reads and
 * fills in. Most tests go on to write through the returned channel, close it, and compare the file
 * in the work directory or the printer's output. Error and notice texts are checked on the screens
 * the display has shown.
 */
#include "output/output_select.h"

#include <gtest/gtest.h>

#include "postfix.h"
#include "runtime/display.h"
#include "runtime/headless.h"
#include "tests/runtime/tmpdir.h"

namespace orv {
namespace {

using namespace posttest;

// The order of members matters: blk is built from in, so in must come first. pitch, saved and opts
// outlive a call, which lets a test look at what PINIT left in them.
struct Pinit {
  Install in;
  PostBlock blk = in.block();
  OptionArray opts;
  std::string pitch = "W", saved;
  // Installs a new display for each call, so a second run on the same Pinit starts with fresh keys
  // but keeps the block and options of the first.
  PinitResult run(const std::string& keys, const std::string& dump = {}) {
    setDisplay(HeadlessDisplay::fromScript(keys, dump));
    return PINIT(blk, "INVENTORY TO JOB COST POSTING", pitch, saved, opts);
  }
  std::string work(const std::string& name) { return in.dir + "/ACCT/WORK/" + name; }
};

TEST(Pinit, DiskScreenAndTheFourthOption) {
  // lpp is the page length less a reserve: 66 - 5 = 61 lines for a file, 24 - 2 = 22 for the
  // screen. In the fourth option, text after a comma becomes the file extension, so WORKSHEET,XYZ
  // gives REP.XYZ; without a comma it is WKS.
  struct Case {
    const char* fourth;
    const char* keys;
    int device;
    const char* file;
    int lpp;
  } cases[] = {
      {"", "{Down}{Down}{Enter}report{Enter}", 3, "REPORT.OUT", 66 - 5},
      {"", "{Down}{Enter}", 2, "SCRN.TMP", 24 - 2},
      {"WORKSHEET", "{End}{Enter}REP{Enter}", 4, "REP.WKS", 66 - 5},
      {"WORKSHEET,XYZ", "{End}{dump}{Enter}REP{Enter}", 4, "REP.XYZ", 66 - 5},
  };
  for (auto& c : cases) {
    Pinit p;
    p.opts(3, 4) = c.fourth;
    PinitResult r = p.run(c.keys);
    EXPECT_EQ(r.DEVICE, c.device) << c.keys;
    EXPECT_EQ(r.selection, c.device) << c.keys;
    EXPECT_EQ(r.PITCH, 2);
    EXPECT_EQ(r.LPP, c.lpp) << c.keys;
    ASSERT_TRUE(r.channel) << c.keys;
    EXPECT_EQ(r.channel->write("X\r\n"), 3u);
    EXPECT_EQ(r.channel->close(), 0);
    EXPECT_EQ(readText(p.work(c.file)), "X\r\n") << c.file;
    EXPECT_EQ(p.blk.STATMSG[0], "RPSHOW C:\\ACCT\\WORK\\" + std::string(c.file));
    // The extension is hidden only in the list; the caller's option text must come back whole, or
    // a later call would lose it.
    EXPECT_EQ(p.opts(3, 4), c.fourth);
    EXPECT_EQ(p.saved, "W");
  }
  // The fourth option is shown without its extension.
  Pinit p;
  p.opts(3, 4) = "WORKSHEET,XYZ";
  std::string dump = p.in.dir + "/dump.txt";
  p.run("{End}{dump}{Enter}A{Enter}", dump);
  std::string shown = readText(dump);
  EXPECT_NE(shown.find("║►         WORKSHEET        ◄║"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("XYZ"), std::string::npos);
}

TEST(Pinit, EscPathsAndRefusedNames) {
  {
    Pinit p;
    EXPECT_EQ(p.run("{Esc}").selection, 0);
  }
  {
    // Esc and Enter at the file name lead back to the device list.
    Pinit p;
    // Both passes reach the file name; the first leaves it with Esc, the second with Enter on an
    // empty name. Only the last Esc, at the device list, ends the selection.
    PinitResult r = p.run("{Down}{Down}{Enter}{Esc}{Down}{Down}{Enter}{Enter}{Esc}");
    EXPECT_EQ(r.selection, 0);
    EXPECT_FALSE(r.channel);
  }
  {
    // A path, a drive, a parent directory, an extension or a device is a bad file name: the
    // error window says why, Enter goes back to the device list, and nothing is written.
    struct Refused {
      const char* typed;
      const char* why;
    } refused[] = {
        {"..", "..: no directory; files go to the work directory"},
        {"C:X", "C:X: no drive; files go to the work directory"},
        {"A\\B", "A\\B: no directory; files go to the work directory"},
        {"nul", "NUL: the name of a device"},
        {"lpt1", "LPT1: the name of a device"},
        {"A.B", "A.B: no extension; give the name without a dot"},
        {"A B", "A B: letters, digits and _$#&@!%()-{}^~'` only"},
    };
    std::string keys;
    // Each name takes two Enters: one submits it, the other closes the error window. All seven
    // refusals run in one call, and the good name OK at the end shows the list still works after
    // them.
    for (const Refused& c : refused)
      keys += std::string("{Down}{Down}{Enter}") + c.typed + "{Enter}{Enter}";
    Pinit p;
    auto d = std::make_unique<SeenDisplay>(keys + "{Down}{Down}{Enter}OK{Enter}");
    // The reference is taken before the pointer is moved into setDisplay, and is used only until
    // the next run installs another display.
    const SeenDisplay& shown = *d;
    setDisplay(std::move(d));
    PinitResult r = PINIT(p.blk, "INVENTORY TO JOB COST POSTING", p.pitch, p.saved, p.opts);
    EXPECT_TRUE(shown.saw("Run-time error 64: Bad file name"));
    for (const Refused& c : refused) EXPECT_TRUE(shown.saw(c.why)) << c.typed;
    EXPECT_EQ(r.DEVICE, 3);
    ASSERT_TRUE(r.channel);
    r.channel->close();
    EXPECT_TRUE(std::filesystem::exists(p.work("OK.OUT")));
    // Counting the directory's entries also catches a refused name that was written under some
    // altered name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p.in.dir + "/ACCT/WORK"),
                            std::filesystem::directory_iterator()),
              1);
    // Esc at the error window leaves the selection.
    EXPECT_EQ(p.run("{Down}{Down}{Enter}A.B{Enter}{Esc}").selection, 0);
  }
  // An empty result means the name is accepted. Eight characters pass and nine do not, and
  // lower-case aux is refused like CON.
  for (const char* ok : {"REPORT", "A", "R_1-2", "12345678"})
    EXPECT_EQ(fileNameProblem(ok), "") << ok;
  for (const char* bad :
       {"", "123456789", "..", "A.B", "C:X", "A/B", "A\\B", "CON", "aux", "COM1", "LPT9", "A B"})
    EXPECT_NE(fileNameProblem(bad), "") << bad;
}

TEST(Pinit, OnePrinterNeedsNoListAndGetsItsCodes) {
  Pinit p;
  p.blk.NPRINTERS = 1;
  p.blk.PRTDEF[1][1] = "OFFICE", p.blk.PRTDEF[2][1] = "LPT1:", p.blk.PRTLEN[1] = 60;
  // With pitch W the channel sends code 5 and then code 7 ahead of the first line; code 6, the
  // narrow one, must not appear. The page length follows the printer: 60 - 5 = 55.
  p.blk.PRTCODE[1][5] = "<init>", p.blk.PRTCODE[1][6] = "<narrow>", p.blk.PRTCODE[1][7] = "<wide>";
  PinitResult r = p.run("{Enter}");
  EXPECT_EQ(r.DEVICE, 1);
  EXPECT_EQ(r.printer, 1);
  EXPECT_EQ(r.LPP, 55);
  ASSERT_TRUE(r.channel);
  r.channel->write("LINE\r\n");
  EXPECT_EQ(r.channel->close(), 0);
  EXPECT_EQ(readText(p.in.dir + "/lpt1.prn"), "<init><wide>LINE\r\n");
}

TEST(Pinit, PrintQueueThatAnswersAndOneThatDoesNot) {
  Pinit p;
  p.blk.NPRINTERS = 1;
  p.blk.PRTDEF[2][1] = "LPT1:", p.blk.PRTLEN[1] = 66, p.blk.PRTCODE[1][5] = "<init>";
  p.blk.PRTDEF[0][1] = "ELSEWHERE";
  std::string dump = p.in.dir + "/dump.txt";
  // The queue does not answer: after the message the device list comes back.
  PinitResult r = p.run("{Enter}{dump}{Esc}", dump);
  EXPECT_EQ(r.selection, 0);
  EXPECT_NE(readText(dump).find("OUTPUT SELECTION (Wide):"), std::string::npos) << readText(dump);
  EXPECT_FALSE(std::filesystem::exists(p.in.dir + "/lpt1.prn"));
  // The message stands on the screen during the pause that follows it.
  auto d = std::make_unique<SeenDisplay>("{Enter}{Esc}");
  const SeenDisplay& shown = *d;
  setDisplay(std::move(d));
  EXPECT_EQ(PINIT(p.blk, "INVENTORY TO JOB COST POSTING", p.pitch, p.saved, p.opts).selection, 0);
  EXPECT_TRUE(shown.saw("PRINTER ELSEWHERE NOT LISTENING"));

  // A queue name in PRTDEF[0] takes precedence over the port in PRTDEF[2]: the output lands in
  // officeq.prn and lpt1.prn is never made.
  p.blk.PRTDEF[0][1] = "OFFICEQ";
  r = p.run("{Enter}");
  ASSERT_TRUE(r.channel);
  r.channel->write("Q\r\n");
  EXPECT_EQ(r.channel->close(), 0);
  EXPECT_EQ(readText(p.in.dir + "/officeq.prn"), "<init>Q\r\n");
  EXPECT_FALSE(std::filesystem::exists(p.in.dir + "/lpt1.prn"));
}

TEST(Pinit, APrinterThatFailsIsNamedWithWhatTheSystemSaid) {
  Pinit p;
  p.blk.NPRINTERS = 1;
  p.blk.PRTDEF[1][1] = "OFFICE", p.blk.PRTDEF[2][1] = "LPT3:", p.blk.PRTLEN[1] = 66;
  // A printer program that cannot be started.
  auto d = std::make_unique<SeenDisplay>("{Enter}{Esc}");
  const SeenDisplay& shown = *d;
  setDisplay(std::move(d));
  EXPECT_EQ(PINIT(p.blk, "INVENTORY TO JOB COST POSTING", p.pitch, p.saved, p.opts).selection, 0);
  EXPECT_TRUE(shown.saw("Run-time error 68: Device unavailable"));
  EXPECT_TRUE(shown.saw("OFFICE (LPT3:: cannot start /nonexistent/printer"));

  // One that stops reading after 500 bytes: the write says so, and a retry starts it again.
  p.blk.PRTDEF[2][1] = "LPT2:", p.blk.PRTCODE[1][5] = "<init>";
  PinitResult r = p.run("{Enter}");
  ASSERT_TRUE(r.channel);
  size_t n = 0;
  const std::string page(2000, 'x');
  // write returns the bytes taken, so n is the shortfall and stays 0 while pages go through whole.
  // The first short write ends the loop; the limit of 200 pages, 400,000 bytes, keeps a printer
  // that takes everything from looping forever.
  for (int i = 0; i < 200 && n == 0; ++i) n = page.size() - r.channel->write(page);
  EXPECT_GT(n, 0u) << "the printer program took everything";
  EXPECT_EQ(r.channel->errorNumber(), 57);
  EXPECT_NE(r.channel->error().find(
                "OFFICE (LPT2:: the printer program stopped reading and ended with status 0)"),
            std::string::npos)
      << r.channel->error();
  r.channel->retry();
  EXPECT_EQ(r.channel->error(), "");
  // All six bytes are taken because the restarted program is again far from its 500-byte stop.
  EXPECT_EQ(r.channel->write("LINE\r\n"), 6u);
  r.channel->close();
}

TEST(Pinit, PrinterListEscReturnsToTheDevices) {
  Pinit p;
  p.blk.NPRINTERS = 2;
  p.blk.PRTDEF[1][1] = "OFFICE", p.blk.PRTDEF[1][2] = "WAREHOUSE";
  // With two printers Enter opens a second list, so it takes one Esc to return to the devices and
  // another to leave. The printer names are put in row 4 of the options.
  PinitResult r = p.run("{Enter}{dump}{Esc}{Esc}");
  EXPECT_EQ(r.selection, 0);
  EXPECT_EQ(p.opts(4, 2), "WAREHOUSE");
}

}  // namespace
}  // namespace orv
