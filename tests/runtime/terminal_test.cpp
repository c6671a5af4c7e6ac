#include "runtime/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <regex>

#include "runtime/cp437.h"
#include "runtime/keys.h"

namespace orv {
namespace {

// A terminal display writing to a pipe, keys typed into another: what it sends can be read
// back byte for byte.
class PipeTerminal {
 public:
  explicit PipeTerminal(const char* locale = "C.UTF-8", const char* term = "xterm-256color") {
    setenv("LC_ALL", locale, 1);
    setenv("LINES", "25", 1);  // a pipe has no window size
    setenv("COLUMNS", "80", 1);
    if (pipe(in_) != 0 || pipe(out_) != 0) std::abort();
    fcntl(out_[0], F_SETFL, O_NONBLOCK);
    display = makeTerminalDisplay(in_[0], out_[1], term);
  }
  ~PipeTerminal() {
    display.reset();
    for (int fd : {in_[0], in_[1], out_[0], out_[1]}) close(fd);
  }
  // Everything sent since the last call.
  std::string sent() {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(out_[0], buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
  }
  void type(std::string_view bytes) {
    if (write(in_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  }
  std::unique_ptr<Display> display;

 private:
  int in_[2], out_[2];
};

void put(ScreenState& s, int row, int col, std::string_view cp, unsigned char attr = 0x07) {
  for (size_t i = 0; i < cp.size(); ++i)
    s.cells[(row - 1) * kCols + col - 1 + static_cast<int>(i)] = {static_cast<unsigned char>(cp[i]), attr};
}

TEST(TerminalDisplay, SendsOnlyWhatChanged) {
  PipeTerminal t;
  ScreenState s;
  put(s, 3, 5, cp437("╔══╗ Hello"));
  t.display->flush(s);
  std::string first = t.sent();
  EXPECT_NE(first.find("╔══╗"), std::string::npos);
  EXPECT_NE(first.find("Hello"), std::string::npos);

  t.display->flush(s);
  EXPECT_EQ(t.sent(), "");

  put(s, 20, 70, "Z");
  t.display->flush(s);
  std::string one = t.sent();
  EXPECT_NE(one.find('Z'), std::string::npos);
  EXPECT_EQ(one.find("Hello"), std::string::npos);
  EXPECT_LE(one.size(), 48u) << one;  // a move, two colours, the character, a reset
}

TEST(TerminalDisplay, ControlBytesAreDrawnAsGlyphs) {
  PipeTerminal t;
  t.sent();
  ScreenState s;
  std::string all;
  for (int c = 1; c < 32; ++c) all += static_cast<char>(c);
  all += '\x7f';
  put(s, 1, 1, all);
  t.display->flush(s);
  std::string out = t.sent();
  EXPECT_NE(out.find(toUtf8(all)), std::string::npos);
  // Only the controls a terminal's own cursor motion uses may appear, never as text.
  for (unsigned char c : out) {
    bool motion = c == '\x1b' || c == '\r' || c == '\n' || c == '\b' || c == '\t';
    EXPECT_TRUE(c >= 0x20 || motion) << "raw control byte " << int(c);
    EXPECT_NE(c, 0x7f);
  }
}

TEST(TerminalDisplay, DosColoursBecomeAnsiColours) {
  struct Case {
    unsigned char attr;
    std::vector<const char*> sgr;  // patterns of the SGR sequences that must be sent
  } cases[] = {
      {0x1e, {"\\x1b\\[93m", "\\x1b\\[44m"}},  // yellow on blue: bright range, blue is ANSI 4
      {0x43, {"\\x1b\\[36m", "\\x1b\\[41m"}},  // cyan on red
      {0x06, {"\\x1b\\[33m", "\\x1b\\[40m"}},  // brown
      {0x8c, {"\\x1b\\[91m", "\\x1b\\[[0-9;]*5m"}},  // bright red, blinking
      {0x7f, {"\\x1b\\[97m", "\\x1b\\[47m"}},
  };
  for (const auto& c : cases) {
    PipeTerminal t;
    ScreenState s;
    put(s, 10, 10, "X", c.attr);
    t.display->flush(s);
    std::string out = t.sent();
    for (const char* p : c.sgr)
      EXPECT_TRUE(std::regex_search(out, std::regex(p))) << int(c.attr) << " " << p;
  }
}

// The Linux console has eight colours and 64 pairs: bright is bold, and black on black, which
// no pair is left for, hides the character instead.
TEST(TerminalDisplay, EightColourTerminal) {
  PipeTerminal t("C.UTF-8", "linux");
  ScreenState s;
  t.display->flush(s);
  t.sent();
  put(s, 10, 10, "A", 0x1e);
  put(s, 10, 11, "B", 0x00);
  t.display->flush(s);
  std::string out = t.sent();
  EXPECT_TRUE(std::regex_search(out, std::regex("\x1b\\[[0-9;]*1m[^A]*\x1b\\[33m\x1b\\[44mA"))) << out;
  EXPECT_EQ(out.find('B'), std::string::npos) << out;
}

TEST(TerminalDisplay, CursorFollowsTheScreen) {
  PipeTerminal t;
  ScreenState s;
  s.cursorOn = true;
  s.curRow = 5, s.curCol = 10;
  t.display->flush(s);
  std::string on = t.sent();
  EXPECT_NE(on.find("\x1b[5;10H"), std::string::npos);
  EXPECT_NE(on.find("\x1b[?25h"), std::string::npos);
  s.curCol = 11;
  t.display->flush(s);
  EXPECT_NE(t.sent(), "");
  s.cursorOn = false;
  t.display->flush(s);
  EXPECT_NE(t.sent().find("\x1b[?25l"), std::string::npos);
}

TEST(TerminalDisplay, LineDrawingSetWithoutUtf8) {
  PipeTerminal t("C");
  ScreenState s;
  put(s, 1, 1, cp437("╔═╗"));
  t.display->flush(s);
  std::string out = t.sent();
  EXPECT_TRUE(std::regex_search(out, std::regex("\x1b\\(0(\x1b\\[[0-9;]*m)*lqk"))) << out;
  setenv("LC_ALL", "C.UTF-8", 1);
}

TEST(TerminalDisplay, KeysTypeaheadAndRefusedCharacters) {
  PipeTerminal t;
  EXPECT_FALSE(t.display->readKey(false));
  t.type("\x1b[6;5~\x1bx");
  EXPECT_EQ(t.display->readKey(false), xkey(scan::CtrlPgDn));
  EXPECT_EQ(t.display->readKey(false), xkey(45));
  t.type("\x1b");
  EXPECT_EQ(t.display->readKey(true), "\x1b");  // promptly, after the short wait
  t.sent();
  t.type("\xe2\x82\xac" "a");
  EXPECT_EQ(t.display->readKey(true), "a");
  EXPECT_NE(t.sent().find('\a'), std::string::npos);
  t.type("abc\x1b[1");
  EXPECT_EQ(t.display->readKey(true), "a");
  t.display->dropTypeahead();
  EXPECT_FALSE(t.display->readKey(false));
}

// Runs body in a child with a terminal display on a pipe; returns what reached the pipe and
// the child's wait status.
std::pair<std::string, int> inChild(void (*body)()) {
  int out[2];
  if (pipe(out) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    setenv("LC_ALL", "C.UTF-8", 1);
    auto d = makeTerminalDisplay(open("/dev/null", O_RDONLY), out[1], "xterm-256color");
    ScreenState s;
    d->flush(s);
    body();
    _exit(0);
  }
  close(out[1]);
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {got, status};
}

TEST(TerminalDisplay, RestoredOnExitAndOnSignals) {
  const std::string restore = "\x1b[?1049l\x1b[23;0;0t\x1b[?1036r";
  {
    PipeTerminal t;
    ScreenState s;
    put(s, 2, 2, "Before");
    t.display->flush(s);
    t.sent();
    t.display->shutdown();
    std::string out = t.sent();
    EXPECT_NE(out.find(restore), std::string::npos);
    t.display->shutdown();
    EXPECT_EQ(t.sent(), "");
    // The next flush takes the terminal over again and draws the whole screen.
    t.display->flush(s);
    std::string again = t.sent();
    EXPECT_NE(again.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(again.find("Before"), std::string::npos);
    t.display->shutdown();
    EXPECT_NE(t.sent().find(restore), std::string::npos);
  }
  struct Case {
    const char* name;
    void (*body)();
    int signal;  // 0: normal exit
  } cases[] = {
      {"exit", [] { std::exit(0); }, 0},
      {"SIGTERM", [] { std::raise(SIGTERM); }, SIGTERM},
      {"SIGHUP", [] { std::raise(SIGHUP); }, SIGHUP},
      {"SIGSEGV", [] { std::raise(SIGSEGV); }, SIGSEGV},
      {"abort", [] { std::abort(); }, SIGABRT},
  };
  for (const auto& c : cases) {
    auto [out, status] = inChild(c.body);
    EXPECT_NE(out.find(restore), std::string::npos) << c.name;
    if (c.signal) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.name << " " << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status)) << c.name;
    }
  }
}

}  // namespace
}  // namespace orv
