/*
 * Checks that text sent to a DOS printer port reaches the file or command set up for it, and that
 * failures come back with a reason. The install file written by the fixture gives ports and queues
 * good and bad targets. A job is openPrinter, write and close, with close returning the command's
 * exit status; PRTREDIR sends a port to a queue until PRTEND takes that back.
 */
#include "runtime/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/install.h"
#include "tests/runtime/tmpdir.h"

namespace orv {

class Printer : public testing::Test {
 protected:
  void SetUp() override {
    loadInstall(t_.write(
        "orvane.toml",
        "[install]\nroot = \"C:\\\\ORVANE\"\ncompany = \"CO1\"\nstation = \"ST1\"\n"
        "workdir = \"WORK\"\n[drives]\nC = \".\"\n"
        "[printers]\nLPT1 = { file = \"out/lpt1.prn\" }\n"
        "LPT2 = { command = [\"tee\", \"" +
            t_.path() +
            "/out/a b;$(x).prn\"] }\n"
            "LPT3 = { command = [\"sh\", \"-c\", \"cat >/dev/null; echo jammed >&2; exit 3\"] }\n"
            "LPT4 = { command = [\"no-such-printer-program\"] }\n"
            "[queues]\nACCT = { file = \"out/acct.prn\" }\n"
            "GONE = { command = [\"no-such-printer-program\"] }\n"
            "NODIR = { file = \"missing/q.prn\" }\n"));
    // Made for the good targets; the directory "missing" is left out, so that queue NODIR cannot
    // be opened.
    t_.mkdir("out");
  }
  // A failed ASSERT leaves this helper but not the test that called it.
  void print(const std::string& device, const std::string& text, int wantRc = 0) {
    std::string error;
    auto p = openPrinter(device, error);
    ASSERT_TRUE(p) << error;
    EXPECT_TRUE(p->write(text));
    EXPECT_EQ(p->close(), wantRc) << p->error();
  }
  TempDir t_;
};

TEST_F(Printer, FilesAreAppendedAndCommandsGetTheirArgumentsUnchanged) {
  print("LPT1:", "page 1\f");
  // The name may be in lower case, lack its colon and end in a NUL; it is still the same port.
  print(std::string("lpt1\0", 5), "page 2\f");
  EXPECT_EQ(t_.read("out/lpt1.prn"), "page 1\fpage 2\f");
  // 1 << 20 is 1,048,576 bytes, so the write finishes only if the command reads meanwhile.
  std::string big(1 << 20, 'x');  // more than a pipe holds
  print("LPT2:", big);
  EXPECT_EQ(t_.read("out/a b;$(x).prn"), big);
}

TEST_F(Printer, FailuresAreReported) {
  std::string error;
  auto p = openPrinter("LPT3:", error);
  ASSERT_TRUE(p);
  // The command accepts the text and fails afterwards, so its status and its "jammed" message are
  // known at close.
  p->write("x");
  EXPECT_EQ(p->close(), 3);
  EXPECT_NE(p->error().find("status 3: jammed"), std::string::npos) << p->error();

  // A command that cannot start is refused at open, before there is text to lose.
  EXPECT_FALSE(openPrinter("LPT4:", error));
  EXPECT_NE(error.find("cannot start no-such-printer-program"), std::string::npos) << error;
  EXPECT_FALSE(openPrinter("LPT9:", error));
  EXPECT_NE(error.find("LPT9: is not configured"), std::string::npos) << error;
}

// A printer file that is a pipe: without a reader it is refused at once rather than waited for;
// a reader that goes away fails the write with the reason, and the program goes on.
TEST_F(Printer, APipeThatNoProgramReadsIsAnError) {
  const std::string fifo = t_.path() + "/out/lpt1.prn";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(openPrinter("LPT1:", error));
  EXPECT_NE(error.find("out/lpt1.prn: a pipe that no program reads"), std::string::npos) << error;

  // O_NONBLOCK lets the reading end open with no writer yet; a blocking open would hang this
  // single thread.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto p = openPrinter("LPT1:", error);
  ASSERT_TRUE(p) << error;
  ::close(reader);
  EXPECT_FALSE(p->write("page 1\f"));
  EXPECT_NE(p->error().find("out/lpt1.prn: the program reading the pipe stopped reading"),
            std::string::npos)
      << p->error();
  EXPECT_NE(p->close(), 0);
}

TEST_F(Printer, RoutingToAQueueAndBack) {
  EXPECT_EQ(PRTREDIR(std::string("LPT1\0", 5), std::string("acct\0\0", 6)), 0);
  print("LPT1:", "queued");
  EXPECT_EQ(t_.read("out/acct.prn"), "queued");
  EXPECT_EQ(t_.read("out/lpt1.prn"), "");
  EXPECT_EQ(PRTEND("LPT1"), 0);
  // 1 says that the port had no routing left to end.
  EXPECT_EQ(PRTEND("LPT1"), 1);
  print("LPT1:", "local");
  EXPECT_EQ(t_.read("out/lpt1.prn"), "local");

  // Three refusals: an unknown queue, a command that cannot start and a file in a missing
  // directory.
  for (const char* q : {"NOSUCH", "GONE", "NODIR"}) EXPECT_NE(PRTREDIR("LPT1", q), 0) << q;
  print("LPT1:", "!");  // a refused routing leaves the port as it was
  EXPECT_EQ(t_.read("out/lpt1.prn"), "local!");
}

}  // namespace orv
