#include "runtime/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <utility>

#include "runtime/cp437.h"
#include "runtime/keydecode.h"
#include "runtime/keys.h"
#include "runtime/progstart.h"
#include "runtime/system.h"
#include "runtime/text.h"

namespace orv {
namespace {

// How long the rest of a split escape sequence may take before what came is taken as it is.
constexpr int kSequenceWaitMs = 25;

// Set by a program that handed the terminal over: the sequence that gives the user's screen back.
constexpr const char* kHeldVar = "ORV_SCREEN_HELD";

// What the signal handlers need to give the terminal back: plain data, set up before use.
// The restore string has two buffers so that a resize can rebuild one while a handler may read
// the other.
struct RestoreState {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t handed = 0;  // handed over, the program screen still showing
  volatile sig_atomic_t which = 0;
  int fd = -1;
  termios saved{};
  bool haveSaved = false;
  char seq[2][256]{};
  size_t len[2]{};
  char hand[64]{};  // modes only, the screen left showing: for a program that hands over
  size_t handLen = 0;
};
RestoreState g_restore;
int g_wake[2] = {-1, -1};  // written by the SIGWINCH and SIGTSTP handlers, polled beside the input
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;  // stopped with the terminal given back, now continued

// Writes all of it unless the terminal fails; safe inside a signal handler.
void writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t k = ::write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    p += k;
    n -= static_cast<size_t>(k);
  }
}

// The one way back to the user's terminal; safe inside a signal handler.
void restoreTerminal() {
  if (!g_restore.active && !g_restore.handed) return;
  g_restore.active = 0;
  g_restore.handed = 0;
  int w = g_restore.which;
  writeAll(g_restore.fd, g_restore.seq[w], g_restore.len[w]);
  if (g_restore.haveSaved) tcsetattr(g_restore.fd, TCSADRAIN, &g_restore.saved);
}

// Gives the modes back but leaves the program screen showing, for the program that follows.
void handTerminalOver() {
  if (!g_restore.active) return;
  g_restore.active = 0;
  g_restore.handed = 1;
  [[maybe_unused]] ssize_t n = ::write(g_restore.fd, g_restore.hand, g_restore.handLen);
  if (g_restore.haveSaved) tcsetattr(g_restore.fd, TCSADRAIN, &g_restore.saved);
}

// A program whose caller waits for it (and draws again at once) hands over at its end; any
// other gives the user's screen back, also after a hand-over that no program start followed.
void restoreAtExit() {
  if (hasWaitingCaller())
    handTerminalOver();
  else
    restoreTerminal();
}

void onFatalSignal(int sig) {
  int saved = errno;
  restoreTerminal();
  std::signal(sig, SIG_DFL);
  errno = saved;
  std::raise(sig);  // delivered with the default action once this handler returns
}

void wake() {
  if (g_wake[1] >= 0) {
    [[maybe_unused]] ssize_t n = ::write(g_wake[1], "w", 1);
  }
}

void onResize(int) {
  int saved = errno;
  g_resized = 1;
  wake();
  errno = saved;
}

// Ctrl-Z: the user's terminal back while stopped; when continued, the program's display is
// taken over again and painted whole.
void onSuspend(int sig) {
  int saved = errno;
  bool ours = g_restore.active;
  if (ours) restoreTerminal();
  struct sigaction dfl {
  }, mine{};
  sigemptyset(&dfl.sa_mask);
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(sig);  // stops here until continued
  sigaction(sig, &mine, nullptr);
  if (ours) {
    g_continued = 1;
    wake();
  }
  errno = saved;
}

// The user's suspend key (Ctrl-Z) arrives as a key in raw mode; it stops the program as the
// terminal would have.
bool suspendKey(const std::string& key) {
  if (!g_restore.haveSaved || !(g_restore.saved.c_lflag & ISIG)) return false;
  cc_t c = g_restore.saved.c_cc[VSUSP];
  return c != _POSIX_VDISABLE && key == std::string(1, static_cast<char>(c));
}

// Continued after a stop this program did not see coming (SIGSTOP): the shell may have changed
// the terminal meanwhile, so the modes are set again and the screen painted whole.
void onContinue(int) {
  int saved = errno;
  if (g_restore.active) {
    g_continued = 1;
    wake();
  }
  errno = saved;
}

void installHandlers() {
  static bool done = false;
  if (done) return;
  done = true;
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = onFatalSignal;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // started with it ignored (nohup): keep that
    // The program ends by itself on these, and the restore at exit gives the terminal back.
    if (stopRequestsDeferred() && (sig == SIGHUP || sig == SIGTERM || sig == SIGINT)) continue;
    sigaction(sig, &sa, nullptr);
  }
  sa.sa_handler = onResize;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = onContinue;
  sigaction(SIGCONT, &sa, nullptr);
  struct sigaction old {};
  sigaction(SIGTSTP, nullptr, &old);
  if (old.sa_handler != SIG_IGN) {  // ignored: started without job control
    sa.sa_handler = onSuspend;
    sigaction(SIGTSTP, &sa, nullptr);
  }
  std::atexit(restoreAtExit);
}

void drainWake() {
  char buf[64];
  while (g_wake[0] >= 0 && ::read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

// A terminfo string capability, or nullptr when the terminal has none.
const char* cap(const char* name) {
  const char* v = tigetstr(name);
  return v && v != reinterpret_cast<const char*>(-1) ? v : nullptr;
}

// Terminfo padding ($<5>) is for terminals slower than any this runs on.
std::string unpadded(const char* s) {
  std::string r;
  if (!s) return r;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* q = p + 2;
      while (*q &&
             (std::isdigit(static_cast<unsigned char>(*q)) || *q == '.' || *q == '*' || *q == '/'))
        ++q;
      if (*q == '>') {
        p = q;
        continue;
      }
    }
    r += *p;
  }
  return r;
}

// The terminal's own colours and modes, as the changed-cell writer sends them.
struct Pen {
  short fg = -1, bg = -1;  // terminfo colour numbers; -1: the terminal's own
  bool bold = false, blink = false, reverse = false;
  bool operator==(const Pen&) const = default;
  bool anyMode() const { return bold || blink || reverse; }
};

// DOS colour numbers have red and blue the other way round from ANSI.
int ansiColour(int dos) { return (dos & 0xa) | ((dos & 1) << 2) | ((dos & 4) >> 2); }

// Where a CP437 glyph has no character in a non-UTF-8 locale, the line-drawing set stands in.
const cchar_t* lineDrawing(unsigned char c) {
  switch (c) {
    case 0xb3: case 0xba: return WACS_VLINE;
    case 0xc4: case 0xcd: return WACS_HLINE;
    case 0xda: case 0xc9: case 0xd5: case 0xd6: return WACS_ULCORNER;
    case 0xbf: case 0xbb: case 0xb7: case 0xb8: return WACS_URCORNER;
    case 0xc0: case 0xc8: case 0xd3: case 0xd4: return WACS_LLCORNER;
    case 0xd9: case 0xbc: case 0xbd: case 0xbe: return WACS_LRCORNER;
    case 0xc3: case 0xcc: case 0xc6: case 0xc7: return WACS_LTEE;
    case 0xb4: case 0xb9: case 0xb5: case 0xb6: return WACS_RTEE;
    case 0xc2: case 0xcb: case 0xd1: case 0xd2: return WACS_TTEE;
    case 0xc1: case 0xca: case 0xcf: case 0xd0: return WACS_BTEE;
    case 0xc5: case 0xce: case 0xd7: case 0xd8: return WACS_PLUS;
    case 0xb0: case 0xb1: case 0xb2: return WACS_CKBOARD;
    case 0xdb: case 0xfe: return WACS_BLOCK;
    case 0x07: case 0xf9: case 0xfa: return WACS_BULLET;
    case 0xf8: return WACS_DEGREE;
    case 0xf1: return WACS_PLMINUS;
    case 0xf3: return WACS_LEQUAL;
    case 0xf2: return WACS_GEQUAL;
    case 0xe3: return WACS_PI;
    case 0x9c: return WACS_STERLING;
    case 0x18: case 0x1e: return WACS_UARROW;
    case 0x19: case 0x1f: return WACS_DARROW;
    case 0x1a: case 0x10: return WACS_RARROW;
    case 0x1b: case 0x11: return WACS_LARROW;
    case 0x04: return WACS_DIAMOND;
    default: return nullptr;
  }
}

// ncurses' plain stand-ins for the line-drawing characters a terminal lacks.
constexpr char kAcsVt100[] = "lmkjutvwqxn~`afg,+.-0yz{}";
constexpr wchar_t kAcsPlain[] = L"++++++++-|+o+:'#<>v^#<>*f";

struct Cursor {
  bool on = false;
  int row = 1, col = 1;
  bool operator==(const Cursor&) const = default;
};

using Cells = std::array<Cell, kRows * kCols>;

class TerminalDisplay final : public Display {
 public:
  // ownsFd: inFd is the display's own descriptor, closed on shutdown.
  TerminalDisplay(int inFd, int outFd, const char* termType, bool ownsFd = false);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void flush(const ScreenState& s) override;
  std::optional<std::string> readKey(bool wait) override;
  void beep() override;
  void dropTypeahead() override;
  // Gives the terminal back; the next flush or key read takes it over again (a program start
  // that failed carries on with its screen).
  void shutdown() override;
  void handOver() override;

 private:
  struct Glyph {
    wchar_t wc = L' ';
    attr_t attr = A_NORMAL;
    std::string bytes = " ";  // what the changed-cell writer sends
    bool alt = false;         // bytes are in the line-drawing set
  };
  struct Look {
    attr_t attr = A_NORMAL;
    short pair = 0;
    bool blank = false;  // the colours cannot show the character (black on black)
    Pen pen;
  };
  // The capabilities the changed-cell writer uses (empty when the terminal lacks one).
  struct Caps {
    const char *cup = nullptr, *cuf = nullptr, *setaf = nullptr, *setab = nullptr, *sgr = nullptr;
    std::string sgr0, op, bold, blink, rev, smacs, rmacs, rmam, smam;
    bool am = false, xenl = false, msgr = false;
  };
  enum class Acs { off, on, unknown };

  void resume();
  void setUpCaps();
  void setUpGlyphs();
  void setUpColours();
  void buildRestore();
  void adoptSize();
  void afterResize();
  void afterContinue();
  void waitForRoom();
  void readInput();
  void repaint();
  void showNotice();
  void paint(const Cells& cells, Cursor cur);
  void paintAll(const Cells& cells, Cursor cur);
  void paintChanges(const Cells& cells, Cursor cur);
  void drawCell(int i, Cell c);
  void beforeCurses();
  void afterCurses(Cursor cur);
  void moveTo(std::string& out, int i, const Cells& cells);
  void putCell(std::string& out, int i, Cell c);
  void setPen(std::string& out, const Pen& p);
  void setAcs(std::string& out, bool alt);
  const std::string& bytesOf(Cell c) const {
    return looks_[c.attr].blank ? glyphs_[' '].bytes : glyphs_[c.ch].bytes;
  }
  bool altOf(Cell c) const { return !looks_[c.attr].blank && glyphs_[c.ch].alt; }

  int in_, out_;
  bool ownsFd_;
  FILE* outFile_ = nullptr;
  FILE* inFile_ = nullptr;
  SCREEN* scr_ = nullptr;
  bool active_ = false;  // the terminal is in our mode
  termios progMode_{};
  bool haveProgMode_ = false;
  bool utf8_;
  KeyDecoder decoder_;
  std::optional<std::chrono::steady_clock::time_point> partialSince_;
  Glyph glyphs_[256];
  Look looks_[256];
  Cells shown_{};
  Cursor shownCursor_;
  bool shownValid_ = false;
  // Esc was pressed at the notice: the program is on its way out, so a flush does not wait for
  // room (its screen is kept for the next key read, which does).
  bool leaving_ = false;
  std::optional<std::pair<Cells, Cursor>> unpainted_;
  // What the terminal is in since the last update: the writer sends only what differs.
  Caps caps_;
  bool anyAlt_ = false;     // some glyph comes from the line-drawing set
  bool cornerSafe_ = true;  // the last cell can be written without scrolling
  Pen pen_;
  Acs acs_ = Acs::off;
  std::optional<int> at_;  // the cell the terminal's cursor is on, when known
};

bool localeIsUtf8() {
  // Only the character set: numbers keep the C conventions the rest of the system expects.
  std::setlocale(LC_CTYPE, "");
  const char* cs = nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

TerminalDisplay::TerminalDisplay(int inFd, int outFd, const char* termType, bool ownsFd)
    : in_(inFd), out_(outFd), ownsFd_(ownsFd), utf8_(localeIsUtf8()), decoder_(utf8_) {
  installHandlers();
  g_restore.haveSaved = tcgetattr(out_, &g_restore.saved) == 0;
  g_restore.fd = out_;
  int o = fcntl(out_, F_DUPFD_CLOEXEC, 3), i = fcntl(in_, F_DUPFD_CLOEXEC, 3);
  outFile_ = o >= 0 ? fdopen(o, "w") : nullptr;
  inFile_ = i >= 0 ? fdopen(i, "r") : nullptr;
  if (outFile_) scr_ = newterm(termType, outFile_, inFile_);
  if (!scr_) {
    if (outFile_) std::fclose(outFile_);
    if (inFile_) std::fclose(inFile_);
    if (ownsFd_) ::close(in_);
    throw TerminalUnusable(std::string("TERM=") + (termType ? termType : "") + " cannot be used");
  }
  active_ = true;
  raw();
  noecho();
  nonl();
  typeahead(-1);  // an update is never cut short by keys waiting
  termios t{};
  if (tcgetattr(out_, &t) == 0) {  // eight clean bits in: UTF-8 and the Alt bit
    t.c_iflag &= ~static_cast<tcflag_t>(ISTRIP);
    t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
    tcsetattr(out_, TCSANOW, &t);
  }
  haveProgMode_ = tcgetattr(out_, &progMode_) == 0;
  setUpCaps();
  setUpGlyphs();
  setUpColours();
  buildRestore();
  g_restore.active = 1;
  // Alt as an Esc prefix rather than the eighth bit (xterm); saved to be put back on exit.
  static const char altMode[] = "\x1b[?1036s\x1b[?1036h";
  [[maybe_unused]] ssize_t n = ::write(out_, altMode, sizeof altMode - 1);
  adoptSize();
}

void TerminalDisplay::setUpCaps() {
  auto str = [](const char* name) { return unpadded(cap(name)); };
  caps_.cup = cap("cup");
  caps_.cuf = cap("cuf");
  caps_.setaf = cap("setaf");
  caps_.setab = cap("setab");
  caps_.sgr = cap("sgr");
  caps_.sgr0 = str("sgr0");
  caps_.op = str("op");
  caps_.bold = str("bold");
  caps_.blink = str("blink");
  caps_.rev = str("rev");
  caps_.smacs = str("smacs");
  caps_.rmacs = str("rmacs");
  caps_.rmam = str("rmam");
  caps_.smam = str("smam");
  caps_.am = tigetflag("am") > 0;
  caps_.xenl = tigetflag("xenl") > 0;
  caps_.msgr = tigetflag("msgr") > 0;
  cornerSafe_ = !caps_.am || caps_.xenl || (!caps_.rmam.empty() && !caps_.smam.empty());
}

void TerminalDisplay::setUpGlyphs() {
  const char* acsc = cap("acsc");  // pairs: the line-drawing character, the terminal's own
  for (int c = 0; c < 256; ++c) {
    wchar_t w = static_cast<wchar_t>(unicodeOf(static_cast<unsigned char>(c)));
    char mb[MB_LEN_MAX];
    bool shows = utf8_ ? wcwidth(w) == 1 : std::wctomb(mb, w) > 0;
    if (shows) {
      glyphs_[c] = {w, A_NORMAL};
    } else if (const cchar_t* acs = lineDrawing(static_cast<unsigned char>(c))) {
      wchar_t wch[CCHARW_MAX + 1]{};
      attr_t a = A_NORMAL;
      short pair = 0;
      getcchar(acs, wch, &a, &pair, nullptr);
      glyphs_[c] = {wch[0], a};
    } else {
      glyphs_[c] = {L'?', A_NORMAL};
    }
    // The bytes as ncurses sends them: a line-drawing character through the terminal's map,
    // or ncurses' plain stand-in where the terminal has none.
    Glyph& g = glyphs_[c];
    wchar_t wc = g.wc;
    if (g.attr & A_ALTCHARSET) {
      const char* in = acsc ? std::strchr(acsc, static_cast<int>(wc)) : nullptr;
      while (in && (in - acsc) % 2) in = std::strchr(in + 1, static_cast<int>(wc));
      if (in && in[1]) {
        wc = static_cast<unsigned char>(in[1]);
        g.alt = true;
      } else if (const char* from = std::strchr(kAcsVt100, static_cast<int>(wc))) {
        wc = kAcsPlain[from - kAcsVt100];
      }
    }
    std::mbstate_t st{};
    size_t n = std::wcrtomb(mb, wc, &st);
    g.bytes = n == static_cast<size_t>(-1) ? std::string("?") : std::string(mb, n);
    anyAlt_ = anyAlt_ || g.alt;
  }
}

void TerminalDisplay::setUpColours() {
  bool colour = has_colors() && start_color() == OK;
  // Pair 0 is never drawn with; as the terminal's own colours it makes the reset that ends
  // every update short.
  if (colour) use_default_colors();
  bool sixteen = colour && ::COLORS >= 16 && COLOR_PAIRS > 128;
  bool extraPair = colour && COLOR_PAIRS > 64;  // pair 0 is fixed: (0, 0) wants one more
  if (sixteen) {
    for (int f = 0; f < 16; ++f)
      for (int b = 0; b < 8; ++b) init_pair(static_cast<short>(1 + f * 8 + b), f, b);
  } else if (colour) {
    for (int f = 0; f < 8; ++f)
      for (int b = 0; b < 8; ++b) {
        int p = f * 8 + b + (extraPair ? 1 : 0);
        if (p > 0) init_pair(static_cast<short>(p), f, b);
      }
  }
  for (int a = 0; a < 256; ++a) {
    int fg = ansiColour(a & 15), bg = ansiColour((a >> 4) & 7);
    Look& l = looks_[a];
    l.attr = (a & 0x80) ? A_BLINK : A_NORMAL;
    if (sixteen) {
      l.pair = static_cast<short>(1 + fg * 8 + bg);
    } else if (colour) {
      if (fg & 8) l.attr |= A_BOLD;
      int p = (fg & 7) * 8 + bg;
      if (extraPair) {
        l.pair = static_cast<short>(p + 1);
      } else if (p == 0) {
        l.pair = 7 * 8;  // white on black, with the character hidden
        l.blank = true;
      } else {
        l.pair = static_cast<short>(p);
      }
    } else {
      if (fg & 8) l.attr |= A_BOLD;
      if (bg != 0) l.attr |= A_REVERSE;
    }
    if (colour) {
      short pf = 0, pb = 0;
      pair_content(l.pair, &pf, &pb);
      l.pen.fg = pf;
      l.pen.bg = pb;
    }
    l.pen.bold = (l.attr & A_BOLD) != 0;
    l.pen.blink = (l.attr & A_BLINK) != 0;
    l.pen.reverse = (l.attr & A_REVERSE) != 0;
  }
}

// Precomputes what puts the terminal back: attributes, cursor, the screen the user had, Alt mode.
void TerminalDisplay::buildRestore() {
  std::string s = "\x18";  // cancels an escape sequence cut off by a signal
  for (const char* name : {"sgr0", "cnorm"}) s += unpadded(cap(name));
  if (const char* rmcup = cap("rmcup")) {
    s += unpadded(rmcup);
  } else {
    if (const char* cup = cap("cup")) s += unpadded(tiparm(cup, LINES - 1, 0));
    s += "\r\n";
  }
  s += "\x1b[?1036r";
  std::string hand = "\x1b[?1036r" + unpadded(cap("sgr0"));
  g_restore.handLen = std::min(hand.size(), sizeof g_restore.hand);
  std::memcpy(g_restore.hand, hand.data(), g_restore.handLen);
  int w = 1 - g_restore.which;
  size_t n = std::min(s.size(), sizeof g_restore.seq[w]);
  std::memcpy(g_restore.seq[w], s.data(), n);
  g_restore.len[w] = n;
  g_restore.which = w;
}

void TerminalDisplay::adoptSize() {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    resizeterm(ws.ws_row, ws.ws_col);
    buildRestore();
  }
}

void TerminalDisplay::afterResize() {
  g_resized = 0;
  drainWake();
  adoptSize();
  clearok(curscr, TRUE);
  shownValid_ = false;
}

void TerminalDisplay::afterContinue() {
  g_continued = 0;
  drainWake();
  if (!active_) return;  // given back meanwhile: taken over again on its next use
  active_ = false;
  resume();
}

void TerminalDisplay::showNotice() {
  std::string text = "This program needs a terminal of at least 80 columns and 25 lines; this one has " +
                     std::to_string(COLS) + " columns and " + std::to_string(LINES) +
                     " lines. Please enlarge the window.";
  erase();
  int row = 0;
  size_t pos = 0, width = static_cast<size_t>(std::max(COLS, 1));
  while (pos < text.size() && row < LINES) {
    size_t n = std::min(width, text.size() - pos);
    if (pos + n < text.size()) {  // break at a blank when one is near
      size_t sp = text.rfind(' ', pos + n);
      if (sp != std::string::npos && sp > pos) n = sp - pos + 1;
    }
    mvaddnstr(row++, 0, text.c_str() + pos, static_cast<int>(std::min(n, width)));
    pos += n;
  }
  if (row + 1 < LINES) ++row;
  // After Esc a key read still waits: the program asks something before it ends.
  const char* leave =
      leaving_ ? "Esc=Exit (a question comes first: please enlarge the window)" : "Esc=Exit";
  if (row < LINES) mvaddnstr(row, 0, leave, COLS);
  curs_set(0);
  beforeCurses();
  refresh();
  afterCurses({});
}

// Feeds what the terminal has sent to the decoder.
void TerminalDisplay::readInput() {
  char buf[256];
  ssize_t r = ::read(in_, buf, sizeof buf);
  if (r > 0) {
    decoder_.feed(std::string_view(buf, static_cast<size_t>(r)));
  } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
    throw TerminalUnusable("the terminal has gone away");
  }
}

// Shows the notice until the window is large enough. Keys typed meanwhile were typed blind and
// are dropped, except Esc, which leaves (LeaveRequested).
void TerminalDisplay::waitForRoom() {
  bool noticed = false;
  while (LINES < kRows || COLS < kCols) {
    showNotice();
    noticed = true;
    if (g_wake[0] < 0) break;
    pollfd fds[2] = {{g_wake[0], POLLIN, 0}, {in_, POLLIN, 0}};
    int n = poll(fds, 2, decoder_.pending() ? kSequenceWaitMs : -1);
    if (n < 0 && errno != EINTR) break;
    if (n == 0) decoder_.expire();
    if (n > 0 && fds[1].revents) readInput();
    bool leave = false;
    while (auto k = decoder_.next()) {
      if (suspendKey(k->key))
        ::kill(0, SIGTSTP);  // the whole job, as the terminal would: a waiting caller too
      leave = leave || k->key == std::string(1, kEsc);
    }
    if (leave) {
      shownValid_ = false;
      leaving_ = true;
      throw LeaveRequested{};
    }
    if (g_continued) afterContinue();
    g_resized = 0;
    drainWake();
    adoptSize();
  }
  leaving_ = false;
  if (noticed) {
    clearok(curscr, TRUE);
    shownValid_ = false;
    shownCursor_.on = false;
  }
}

void TerminalDisplay::drawCell(int i, Cell c) {
  const Glyph& g = glyphs_[c.ch];
  const Look& l = looks_[c.attr];
  wchar_t w[2] = {l.blank ? L' ' : g.wc, 0};
  cchar_t cc;
  setcchar(&cc, w, (l.blank ? A_NORMAL : g.attr) | l.attr, l.pair, nullptr);
  mvwadd_wch(stdscr, i / kCols, i % kCols, &cc);
}

void TerminalDisplay::paint(const Cells& cells, Cursor cur) {
  cur.row = std::clamp(cur.row, 1, kRows);
  cur.col = std::clamp(cur.col, 1, kCols);
  constexpr int last = kRows * kCols - 1;
  if (!shownValid_ || !caps_.cup || (!cornerSafe_ && cells[last] != shown_[last]))
    paintAll(cells, cur);
  else
    paintChanges(cells, cur);
  if (&cells != &shown_) shown_ = cells;
  shownValid_ = true;
  shownCursor_ = cur;
}

// A whole screen goes through ncurses, which clears the terminal and redraws it.
void TerminalDisplay::paintAll(const Cells& cells, Cursor cur) {
  beforeCurses();
  clearok(curscr, TRUE);
  erase();
  for (int i = 0; i < kRows * kCols; ++i) drawCell(i, cells[i]);
  if (!cur.on) curs_set(0);
  if (cur.on) {
    leaveok(stdscr, FALSE);
    wmove(stdscr, cur.row - 1, cur.col - 1);
  } else {
    leaveok(stdscr, TRUE);
  }
  wrefresh(stdscr);
  if (cur.on) curs_set(1);
  afterCurses(cur);
}

// ncurses believes the terminal in its own colours after each of its updates.
void TerminalDisplay::beforeCurses() {
  if (pen_ == Pen{}) return;
  std::string out = caps_.op + caps_.sgr0;
  writeAll(out_, out.data(), out.size());
  pen_ = {};
}

// ncurses ends each update with the colours reset and the cursor where it was asked to be.
void TerminalDisplay::afterCurses(Cursor cur) {
  pen_ = {};
  acs_ = Acs::off;
  if (cur.on)
    at_ = (cur.row - 1) * kCols + cur.col - 1;
  else
    at_.reset();
}

// Sends the changed cells with a move where a run starts and colours only where they change;
// what the terminal is left in carries over to the next update.
void TerminalDisplay::paintChanges(const Cells& cells, Cursor cur) {
  std::string out;
  for (int i = 0; i < kRows * kCols; ++i) {
    if (cells[i] == shown_[i]) continue;
    moveTo(out, i, cells);
    putCell(out, i, cells[i]);
  }
  if (cur.on) moveTo(out, (cur.row - 1) * kCols + cur.col - 1, cells);
  setAcs(out, false);  // never left in the line-drawing set, whoever writes next
  bool visibility = cur.on != shownCursor_.on;
  if (visibility && !cur.on) curs_set(0);
  writeAll(out_, out.data(), out.size());
  if (visibility && cur.on) curs_set(1);
}

// The cheapest way there: nothing, rewriting the few cells between, a move right, or a jump.
void TerminalDisplay::moveTo(std::string& out, int i, const Cells& cells) {
  if (at_ == i) return;
  if (!caps_.msgr && pen_.anyMode()) {  // this terminal cannot move with modes on
    out += caps_.sgr0;
    pen_ = {};
    if (anyAlt_) acs_ = Acs::unknown;
  }
  std::string jump = unpadded(tiparm(caps_.cup, i / kCols, i % kCols));
  if (at_ && *at_ / kCols == i / kCols && *at_ < i) {
    if (caps_.cuf) {
      std::string right = unpadded(tiparm(caps_.cuf, i - *at_));
      if (right.size() < jump.size()) jump = right;
    }
    std::string again;
    bool same = true;
    for (int j = *at_; j < i && same && again.size() < jump.size(); ++j) {
      same = looks_[cells[j].attr].pen == pen_ &&
             (altOf(cells[j]) ? acs_ == Acs::on : acs_ == Acs::off);
      again += bytesOf(cells[j]);
    }
    if (same && again.size() < jump.size()) jump = again;
  }
  out += jump;
  at_ = i;
}

void TerminalDisplay::putCell(std::string& out, int i, Cell c) {
  setPen(out, looks_[c.attr].pen);
  setAcs(out, altOf(c));
  // Writing the last cell with automatic margins on would scroll the screen.
  bool corner = i == kRows * kCols - 1 && caps_.am && !caps_.rmam.empty() && !caps_.smam.empty();
  if (corner) out += caps_.rmam;
  out += bytesOf(c);
  if (corner) out += caps_.smam;
  // After the last column the cursor waits to wrap, differently from one terminal to another.
  if (i % kCols == kCols - 1)
    at_.reset();
  else
    at_ = i + 1;
}

void TerminalDisplay::setPen(std::string& out, const Pen& p) {
  if (p == pen_) return;
  Pen now = pen_;
  if ((now.bold && !p.bold) || (now.blink && !p.blink) || (now.reverse && !p.reverse)) {
    // A mode goes off only with a reset, which takes the colours with it.
    if (caps_.sgr) {
      out += unpadded(tiparm(caps_.sgr, 0, 0, p.reverse, p.blink, 0, p.bold, 0, 0, 0));
      now = {-1, -1, p.bold, p.blink, p.reverse};
    } else {
      out += caps_.sgr0;
      now = {};
    }
    if (anyAlt_) acs_ = Acs::unknown;
  }
  if (p.bold && !now.bold) out += caps_.bold;
  if (p.blink && !now.blink) out += caps_.blink;
  if (p.reverse && !now.reverse) out += caps_.rev;
  if (p.fg >= 0 && p.fg != now.fg && caps_.setaf) out += unpadded(tiparm(caps_.setaf, p.fg));
  if (p.bg >= 0 && p.bg != now.bg && caps_.setab) out += unpadded(tiparm(caps_.setab, p.bg));
  pen_ = p;
}

void TerminalDisplay::setAcs(std::string& out, bool alt) {
  Acs want = alt ? Acs::on : Acs::off;
  if (acs_ == want) return;
  out += alt ? caps_.smacs : caps_.rmacs;
  acs_ = want;
}

void TerminalDisplay::resume() {
  if (active_) return;
  ::unsetenv(kHeldVar);
  if (haveProgMode_) tcsetattr(out_, TCSADRAIN, &progMode_);
  std::string enter;
  if (const char* smcup = tigetstr("smcup"); smcup && smcup != reinterpret_cast<const char*>(-1))
    enter = smcup;
  enter += "\x1b[?1036s\x1b[?1036h";
  [[maybe_unused]] ssize_t n = ::write(out_, enter.data(), enter.size());
  curs_set(1);  // what the restore left, so that ncurses hides it again when asked
  clearok(curscr, TRUE);
  shownValid_ = false;
  g_restore.active = 1;
  g_restore.handed = 0;
  active_ = true;
  adoptSize();
}

// The screen again: the one a flush left unpainted, or the one shown.
void TerminalDisplay::repaint() {
  if (unpainted_) {
    paint(unpainted_->first, unpainted_->second);
    unpainted_.reset();
  } else {
    paint(shown_, shownCursor_);
  }
}

void TerminalDisplay::flush(const ScreenState& s) {
  if (g_continued) afterContinue();
  resume();
  if (g_resized) afterResize();
  Cursor cur{s.cursorOn, s.curRow, s.curCol};
  if (leaving_ && (LINES < kRows || COLS < kCols)) {
    unpainted_.emplace(s.cells, cur);
    return;
  }
  waitForRoom();
  paint(s.cells, cur);
  unpainted_.reset();
}

std::optional<std::string> TerminalDisplay::readKey(bool wait) {
  using Clock = std::chrono::steady_clock;
  resume();
  if (wait && unpainted_) {  // a flush left to this read: the screen is needed now
    waitForRoom();
    repaint();
  }
  for (;;) {
    if (auto k = decoder_.next()) {
      if (k->refused) {
        beep();
        continue;
      }
      if (suspendKey(k->key)) {
        ::kill(0, SIGTSTP);  // the whole job, as the terminal would: a waiting caller too
        continue;
      }
      return k->key;
    }
    if (g_resized || g_continued) {
      if (g_continued) afterContinue();
      afterResize();
      waitForRoom();
      repaint();
      continue;
    }
    int timeout = wait ? -1 : 0;
    if (decoder_.pending()) {
      if (!partialSince_) partialSince_ = Clock::now();
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *partialSince_);
      timeout = std::max(0, kSequenceWaitMs - static_cast<int>(spent.count()));
    } else {
      partialSince_.reset();
    }
    pollfd fds[2] = {{in_, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    int n = poll(fds, g_wake[0] >= 0 ? 2 : 1, timeout);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("terminal input: ") + std::strerror(errno));
    }
    if (n == 0) {
      if (!decoder_.pending()) return std::nullopt;
      decoder_.expire();
      partialSince_.reset();
      continue;
    }
    if (fds[1].revents) drainWake();
    if (fds[0].revents) readInput();
  }
}

void TerminalDisplay::beep() {
  if (active_) ::beep();
}

void TerminalDisplay::dropTypeahead() {
  tcflush(in_, TCIFLUSH);
  char buf[256];
  pollfd p{in_, POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && ::read(in_, buf, sizeof buf) > 0) {
  }
  decoder_.clear();
  partialSince_.reset();
}

void TerminalDisplay::shutdown() {
  if (!active_) return;
  active_ = false;
  restoreTerminal();
}

// The screen stays on show for the next program; should that program end without ever taking
// the terminal, it still puts the user's screen back with the sequence passed to it.
void TerminalDisplay::handOver() {
  if (!active_) return;
  active_ = false;
  ::setenv(kHeldVar, hex({g_restore.seq[g_restore.which], g_restore.len[g_restore.which]}).c_str(),
           1);
  handTerminalOver();
}

TerminalDisplay::~TerminalDisplay() {
  shutdown();
  delscreen(scr_);
  scr_ = nullptr;
  std::fclose(outFile_);
  if (inFile_) std::fclose(inFile_);
  if (ownsFd_) ::close(in_);
}

}  // namespace

namespace {

// A program started on a held screen that ends without drawing (a bad installation file, a
// refused start) must not leave the user on the program screen.
void releaseHeldScreen() {
  const char* hex = std::getenv(kHeldVar);
  if (!hex || hasWaitingCaller() || !isatty(1)) return;
  std::string seq;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
    auto nib = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    seq += static_cast<char>(nib(hex[i]) * 16 + nib(hex[i + 1]));
  }
  [[maybe_unused]] ssize_t n = ::write(1, seq.data(), seq.size());
}

[[maybe_unused]] const bool g_heldReleaseSet = [] {
  if (std::getenv(kHeldVar)) std::atexit(releaseHeldScreen);
  return true;
}();

}  // namespace

std::unique_ptr<Display> makeTerminalDisplay(int inFd, int outFd, const char* termType) {
  return std::make_unique<TerminalDisplay>(inFd, outFd, termType);
}

namespace {

// The terminal's descriptor: standard input and output when both are one, else the controlling
// terminal (opened here; -1 when there is none).
int terminalFd(bool& owned) {
  owned = false;
  if (isatty(0) && isatty(1)) return 1;
  owned = true;
  return ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
}

// Why the terminal description of term cannot drive the programs; empty when it can.
std::string describeProblem(const char* term, int fd) {
  int err = 0;
  if (setupterm(term, fd, &err) != OK) {
    if (err == 1) return std::string("TERM=") + term + " is a hardcopy terminal";
    if (err == 0) return std::string("TERM=") + term + " is unknown";
    return "no terminal descriptions (terminfo) are installed";
  }
  std::string why;
  if (!cap("cup")) why = std::string("TERM=") + term + " cannot place the cursor";
  del_curterm(cur_term);
  return why;
}

}  // namespace

void checkTerminal() {
  const char* term = std::getenv("TERM");
  if (!term || !*term) throw TerminalUnusable("TERM is not set");
  bool owned = false;
  int fd = terminalFd(owned);
  if (fd < 0) throw TerminalUnusable("no terminal to draw on");
  std::string why = describeProblem(term, fd);
  if (owned) ::close(fd);
  if (!why.empty()) throw TerminalUnusable(why);
}

std::unique_ptr<Display> makeTerminalDisplay() {
  checkTerminal();
  const char* term = std::getenv("TERM");
  bool owned = false;
  int fd = terminalFd(owned);
  if (fd < 0) throw TerminalUnusable("the terminal has gone away");
  if (!owned) return makeTerminalDisplay(0, 1, term);
  return std::make_unique<TerminalDisplay>(fd, fd, term, true);
}

}  // namespace orv
