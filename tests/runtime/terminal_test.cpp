#include "runtime/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <random>
#include <regex>

#include "base/cp437.h"
#include "runtime/keys.h"
#include "runtime/progmain.h"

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
    if (write(in_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      std::abort();
  }
  std::unique_ptr<Display> display;

 private:
  int in_[2], out_[2];
};

void put(ScreenState& s, int row, int col, std::string_view cp, unsigned char attr = 0x07) {
  for (size_t i = 0; i < cp.size(); ++i)
    s.cells[(row - 1) * kCols + col - 1 + static_cast<int>(i)] = {static_cast<unsigned char>(cp[i]),
                                                                  attr};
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

// A change carries no reset at its end: the next change sends colours only where they differ.
TEST(TerminalDisplay, SmallChangesSendLittle) {
  PipeTerminal t;
  ScreenState s;
  t.display->flush(s);
  t.sent();
  put(s, 20, 70, "Z", 0x1e);
  t.display->flush(s);
  EXPECT_EQ(t.sent(), "\x1b[20;70H\x1b[93m\x1b[44mZ");
  put(s, 5, 3, "ab", 0x1e);
  t.display->flush(s);
  EXPECT_EQ(t.sent(), "\x1b[5;3Hab");
  put(s, 5, 7, "c", 0x1e);  // on the same line a move right is shorter
  t.display->flush(s);
  EXPECT_EQ(t.sent(), "\x1b[2Cc");
  put(s, 5, 8, "d", 0x9e);  // the cursor is there already; blink comes on alone
  t.display->flush(s);
  EXPECT_EQ(t.sent(), "\x1b[5md");
  put(s, 5, 3, "A", 0x1e);  // blink goes off with a reset; the cell between is sent again
  put(s, 5, 5, "E", 0x1e);
  t.display->flush(s);
  EXPECT_EQ(t.sent(), "\x1b[5;3H\x1b(B\x1b[0m\x1b[93m\x1b[44mAbE");
  put(s, 25, 80, "V", 0x1e);  // the last cell must not scroll the screen
  t.display->flush(s);
  EXPECT_EQ(t.sent(), "\x1b[25;80H\x1b[?7lV\x1b[?7h");
}

// What the changed-cell writer sends, played on a model of the terminal: after every update the
// model shows the buffer, whatever colours and cursor the previous updates left behind.
class TerminalModel {
 public:
  struct Shown {
    std::string glyph = " ";
    int fg = -1, bg = -1;
    bool bold = false, blink = false;
    bool operator==(const Shown&) const = default;
    friend std::ostream& operator<<(std::ostream& o, const Shown& c) {
      return o << "'" << c.glyph << "' " << c.fg << "/" << c.bg << (c.bold ? " bold" : "")
               << (c.blink ? " blink" : "");
    }
  };
  std::array<Shown, kRows * kCols> cells;
  int at = 0;
  bool cursorOn = false;

  void play(std::string_view out) {
    for (size_t i = 0; i < out.size();) {
      unsigned char c = static_cast<unsigned char>(out[i]);
      if (c == 0x1b && i + 1 < out.size() && out[i + 1] == '[') {
        size_t end = out.find_first_of("CHmhlc", i + 2);
        ASSERT_NE(end, std::string_view::npos) << out.substr(i);
        control(out.substr(i + 2, end - i - 2), out[end]);
        i = end + 1;
      } else if (c == 0x1b && i + 2 < out.size() && out[i + 1] == '(' && out[i + 2] == 'B') {
        i += 3;  // the normal character set
      } else if (c == 0x0f) {
        ++i;  // the same, shifted in
      } else if (c < 0x20) {
        ADD_FAILURE() << "unexpected control " << int(c) << " in " << out;
        return;
      } else {
        size_t n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        cells[at] = {std::string(out.substr(i, n)), pen_.fg, pen_.bg, pen_.bold, pen_.blink};
        if (at % kCols < kCols - 1) ++at;
        i += n;
      }
    }
  }

 private:
  void control(std::string_view params, char final) {
    std::vector<int> p;
    bool priv = !params.empty() && params[0] == '?';
    std::string num;
    for (char c : priv ? params.substr(1) : params) {
      if (c == ';') {
        p.push_back(num.empty() ? 0 : std::stoi(num));
        num.clear();
      } else {
        num += c;
      }
    }
    p.push_back(num.empty() ? 0 : std::stoi(num));
    if (priv) {
      if (p[0] == 25) cursorOn = final == 'h';
      return;
    }
    switch (final) {
      case 'H':
        at = (std::max(p[0], 1) - 1) * kCols + std::max(p.size() > 1 ? p[1] : 1, 1) - 1;
        break;
      case 'C':
        at += std::max(p[0], 1);
        break;
      case 'm':
        for (int v : p) {
          if (v == 0)
            pen_ = {};
          else if (v == 1)
            pen_.bold = true;
          else if (v == 5)
            pen_.blink = true;
          else if (v == 10)
            continue;  // the primary font (the Linux console's reset)
          else if (v >= 30 && v <= 37)
            pen_.fg = v - 30;
          else if (v >= 90 && v <= 97)
            pen_.fg = v - 90 + 8;
          else if (v >= 40 && v <= 47)
            pen_.bg = v - 40;
          else
            ADD_FAILURE() << "unexpected SGR " << v;
        }
        break;
      default:
        ADD_FAILURE() << "unexpected sequence " << final;
        break;
    }
  }
  Shown pen_;
};

TEST(TerminalDisplay, ChangesPlayBackAsTheBuffer) {
  struct Case {
    const char* term;
    bool sixteen;  // else bright is bold and black on black is hidden
  } cases[] = {{"xterm-256color", true}, {"linux", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    PipeTerminal t("C.UTF-8", c.term);
    ScreenState s;
    t.display->flush(s);
    t.sent();
    TerminalModel m;
    for (auto& cell : m.cells) cell = {" ", 7, 0, false, false};
    auto expected = [&](Cell cell) {
      int fg = (cell.attr & 0xa) | ((cell.attr & 1) << 2) | ((cell.attr & 4) >> 2);
      int b = (cell.attr >> 4) & 7, bg = (b & 2) | ((b & 1) << 2) | ((b & 4) >> 2);
      bool blink = (cell.attr & 0x80) != 0;
      std::string glyph = toUtf8(std::string(1, static_cast<char>(cell.ch)));
      if (c.sixteen) return TerminalModel::Shown{glyph, fg, bg, false, blink};
      if ((fg & 7) == 0 && bg == 0) return TerminalModel::Shown{" ", 7, 0, (fg & 8) != 0, blink};
      return TerminalModel::Shown{glyph, fg & 7, bg, (fg & 8) != 0, blink};
    };
    std::mt19937 rng(11);
    const unsigned char attrs[] = {0x07, 0x1e, 0x70, 0x9f, 0x4e, 0x08, 0x00, 0xf1, 0x17};
    for (int round = 0; round < 200; ++round) {
      int runs = 1 + static_cast<int>(rng() % 6);
      for (int r = 0; r < runs; ++r) {
        int at = static_cast<int>(rng() % (kRows * kCols));
        int len = 1 + static_cast<int>(rng() % 12);
        for (int i = at; i < std::min(at + len, kRows * kCols); ++i) {
          unsigned char ch = rng() % 3 ? static_cast<unsigned char>('a' + rng() % 26)
                                       : static_cast<unsigned char>(0xb0 + rng() % 48);
          s.cells[i] = {ch, rng() % 4 ? attrs[r % 9] : attrs[rng() % 9]};
        }
      }
      s.cursorOn = rng() % 2;
      s.curRow = 1 + static_cast<int>(rng() % kRows),
      s.curCol = 1 + static_cast<int>(rng() % kCols);
      t.display->flush(s);
      m.play(t.sent());
      for (int i = 0; i < kRows * kCols; ++i)
        ASSERT_EQ(m.cells[i], expected(s.cells[i])) << "round " << round << " cell " << i;
      if (s.cursorOn) {
        ASSERT_EQ(m.at, (s.curRow - 1) * kCols + s.curCol - 1) << "round " << round;
      }
    }
  }
}

// Without UTF-8 the box characters come from the line-drawing set, switched on and off around them.
TEST(TerminalDisplay, ChangedLineDrawingWithoutUtf8) {
  PipeTerminal t("C");
  ScreenState s;
  t.display->flush(s);
  t.sent();
  put(s, 2, 1, cp437("╔═A"));
  t.display->flush(s);
  std::string out = t.sent();
  EXPECT_TRUE(std::regex_search(out, std::regex("\x1b\\(0lq\x1b\\(BA$"))) << out;
  setenv("LC_ALL", "C.UTF-8", 1);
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

// Messages on standard error quote stored names as they are: control bytes and bytes of no
// valid UTF-8 sequence reach the terminal as their CP437 glyphs, printable UTF-8 as it is.
TEST(TerminalText, NoControlByteReachesTheTerminal) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"form JOB COST INVOICE", "form JOB COST INVOICE"},
      {"the field A\x1b[2JB", "the field A\u2190[2JB"},
      {"bell\x07 nul", "bell\u2022 nul"},
      {"\x7f", "\u2302"},
      {"\x8e(QTY)", "\u00c4(QTY)"},              // a CP437 byte
      {"\xe4(QTY)", "\u03a3(QTY)"},              // CP437 "Σ", no UTF-8 lead of a sequence here
      {"\xce\xa3 already UTF-8", "\u03a3 already UTF-8"},
      {"\xc2\x9b" "2J", "\u252c\u00a2" "2J"},  // C1 CSI in UTF-8: its bytes as CP437
      {"cut \xe2\x94", "cut \u0393\u00f6"},      // a sequence cut short
      {"\xed\xa0\x80", "\u03c6\u00e1\u00c7"},  // a surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string got = terminalText(c.in);
    EXPECT_EQ(got, c.out);
    for (unsigned char b : got) EXPECT_TRUE(b >= 0x20 && b != 0x7f) << int(b);
  }
}

TEST(TerminalDisplay, DosColoursBecomeAnsiColours) {
  struct Case {
    unsigned char attr;
    std::vector<const char*> sgr;  // patterns of the SGR sequences that must be sent
  } cases[] = {
      {0x1e, {"\\x1b\\[93m", "\\x1b\\[44m"}},        // yellow on blue: bright range, blue is ANSI 4
      {0x43, {"\\x1b\\[36m", "\\x1b\\[41m"}},        // cyan on red
      {0x06, {"\\x1b\\[33m", "\\x1b\\[40m"}},        // brown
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
  EXPECT_TRUE(std::regex_search(out, std::regex("\x1b\\[[0-9;]*1m[^A]*\x1b\\[33m\x1b\\[44mA")))
      << out;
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
  EXPECT_EQ(t.display->readKey(false), xkey(scan::CtrlPgDn).bytes());
  EXPECT_EQ(t.display->readKey(false), xkey(45).bytes());
  t.type("\x1b");
  EXPECT_EQ(t.display->readKey(true), "\x1b");  // promptly, after the short wait
  t.sent();
  t.type(
      "\xe2\x82\xac"
      "a");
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
