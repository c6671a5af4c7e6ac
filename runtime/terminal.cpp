#include "runtime/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "runtime/glyphs.h"
#include "runtime/keydecode.h"
#include "runtime/keys.h"
#include "runtime/screen_writer.h"
#include "runtime/size_notice.h"
#include "runtime/system.h"
#include "runtime/terminal_restore.h"
#include "runtime/terminfo.h"

namespace orv {
namespace {

// How long the rest of a split escape sequence may take before what came is taken as it is.
constexpr int kSequenceWaitMs = 25;

// Alt as an Esc prefix rather than the eighth bit (xterm); saved to be put back on exit.
constexpr std::string_view kAltMode = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kAltModeBack = "\x1b[?1036r";

bool localeIsUtf8() {
  // Only the character set: numbers keep the C conventions the rest of the system expects.
  std::setlocale(LC_CTYPE, "");
  const char* cs = nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// The writer for this terminal: its capabilities, the glyphs and colours it can show.
ScreenWriter writerFor(const char* term, int fd, bool utf8) {
  TermCaps caps = loadTermCaps(term, fd);
  bool colour = !caps.setaf[0].empty() && !caps.setab[0].empty();
  CellLooks looks{glyphTable(utf8, caps.acsc), colourTable(colour, caps.colours, caps.pairs)};
  return ScreenWriter(std::move(caps), std::move(looks));
}

// The program's modes: every key as it is typed (Ctrl-C, Ctrl-S, Ctrl-Q too), Enter apart from
// Ctrl-J, no echo, eight clean bits in for UTF-8 and the Alt bit.
termios programMode(termios t) {
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR | ISTRIP);
  t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// The size a terminal that tells none has: LINES and COLUMNS, else its description's.
int sizeFromEnv(const char* name, int described) {
  const char* v = std::getenv(name);
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : described;
}

class TerminalDisplay final : public Display {
 public:
  // ownsFd: inFd is the display's own descriptor, closed with it.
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
  std::string takeover() const;
  void send(std::string bytes);
  void resume();
  void buildRestore();
  void adoptSize();
  void afterResize();
  void afterContinue();
  void waitForRoom();
  void readInput();
  void repaint();
  void showNotice();
  void paint(const Cells& cells, Cursor cur);

  int in_, out_;
  bool ownsFd_;
  bool active_ = false;  // the terminal is in our mode
  termios progMode_{};
  bool haveProgMode_ = false;
  bool utf8_;
  KeyDecoder decoder_;
  std::optional<std::chrono::steady_clock::time_point> partialSince_;
  ScreenWriter writer_;
  int rows_, cols_;
  std::string entering_;  // owed to the terminal with the first bytes sent
  Cells shown_{};
  Cursor shownCursor_;
  bool shownValid_ = false;
  std::optional<std::vector<std::string>> shownNotice_;
  // Esc was pressed at the notice: the program is on its way out, so a flush does not wait for
  // room (its screen is kept for the next key read, which does).
  bool leaving_ = false;
  std::optional<std::pair<Cells, Cursor>> unpainted_;
};

TerminalDisplay::TerminalDisplay(int inFd, int outFd, const char* termType, bool ownsFd)
    : in_(inFd),
      out_(outFd),
      ownsFd_(ownsFd),
      utf8_(localeIsUtf8()),
      decoder_(utf8_),
      writer_(writerFor(termType, outFd, utf8_)),
      rows_(sizeFromEnv("LINES", writer_.caps().describedRows)),
      cols_(sizeFromEnv("COLUMNS", writer_.caps().describedCols)) {
  installTerminalHandlers();
  termios saved{};
  bool haveSaved = tcgetattr(out_, &saved) == 0;
  setRestoreTarget(out_, haveSaved ? &saved : nullptr);
  if (haveSaved) {
    termios mode = programMode(saved);
    tcsetattr(out_, TCSADRAIN, &mode);
  }
  haveProgMode_ = tcgetattr(out_, &progMode_) == 0;
  active_ = true;
  buildRestore();
  markTerminalTaken();
  writeTerminal(out_, kAltMode);
  adoptSize();
  entering_ = takeover();
}

// What the program's screen starts from: its own screen, the line-drawing set ready, the whole
// screen to scroll in, no modes left by others.
std::string TerminalDisplay::takeover() const {
  const TermCaps& c = writer_.caps();
  return c.smcup + c.enacs + c.wholeScrollRegion(rows_) + c.sgr0 + c.rmir + c.smam + c.op;
}

void TerminalDisplay::send(std::string bytes) {
  if (!entering_.empty()) bytes = std::exchange(entering_, {}) + bytes;
  writeTerminal(out_, bytes);
}

// Precomputes what puts the terminal back: attributes, cursor, the screen the user had, Alt mode.
void TerminalDisplay::buildRestore() {
  const TermCaps& c = writer_.caps();
  std::string s = "\x18";  // cancels an escape sequence cut off by a signal
  s += c.sgr0 + c.cnorm;
  if (!c.rmcup.empty())
    s += c.rmcup;
  else
    s += c.moveTo(rows_ - 1, 0) + "\r\n";
  s += kAltModeBack;
  setRestoreBytes(s, std::string(kAltModeBack) + c.sgr0);
}

void TerminalDisplay::adoptSize() {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != rows_ || ws.ws_col != cols_)) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
    shownNotice_.reset();
    buildRestore();
  }
}

void TerminalDisplay::afterResize() {
  drainWake();
  adoptSize();
  shownValid_ = false;
}

void TerminalDisplay::afterContinue() {
  drainWake();
  if (!active_) return;  // given back meanwhile: taken over again on its next use
  active_ = false;
  resume();
}

void TerminalDisplay::showNotice() {
  std::vector<std::string> lines = noticeLines(cols_, rows_, leaving_);
  if (shownNotice_ == lines) return;
  send(writer_.text(lines));
  shownNotice_ = std::move(lines);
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
  while (rows_ < kRows || cols_ < kCols) {
    showNotice();
    noticed = true;
    if (wakeFd() < 0) break;
    pollfd fds[2] = {{wakeFd(), POLLIN, 0}, {in_, POLLIN, 0}};
    int n = poll(fds, 2, decoder_.pending() ? kSequenceWaitMs : -1);
    if (n < 0 && errno != EINTR) break;
    if (n == 0) decoder_.expire();
    if (n > 0 && fds[1].revents) readInput();
    bool leave = false;
    while (auto k = decoder_.next()) {
      if (isSuspendKey(k->key)) suspendJob();
      leave = leave || k->key == std::string(1, kEsc);
    }
    if (leave) {
      shownValid_ = false;
      leaving_ = true;
      throw LeaveRequested{};
    }
    if (takeContinued()) afterContinue();
    takeResized();
    drainWake();
    adoptSize();
  }
  leaving_ = false;
  if (noticed) {
    shownValid_ = false;
    shownNotice_.reset();
    shownCursor_.on = false;
  }
}

// The changed cells, or the whole screen when what the terminal shows is not known.
void TerminalDisplay::paint(const Cells& cells, Cursor cur) {
  send(shownValid_ ? writer_.changes(shown_, cells, cur) : writer_.whole(cells, cur));
  if (&cells != &shown_) shown_ = cells;
  shownValid_ = true;
  shownCursor_ = cur;
}

void TerminalDisplay::resume() {
  if (active_) return;
  clearHeldScreen();
  if (haveProgMode_) tcsetattr(out_, TCSADRAIN, &progMode_);
  entering_.clear();
  writeTerminal(out_, takeover() + std::string(kAltMode));
  writer_.forget();
  shownValid_ = false;
  shownNotice_.reset();
  markTerminalTaken();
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
  if (takeContinued()) afterContinue();
  resume();
  if (takeResized()) afterResize();
  Cursor cur{s.cursorOn, s.curRow, s.curCol};
  if (leaving_ && (rows_ < kRows || cols_ < kCols)) {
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
    if (wait && stopRequested()) throw StopRequested();
    if (auto k = decoder_.next()) {
      if (k->refused) {
        beep();
        continue;
      }
      if (isSuspendKey(k->key)) {
        suspendJob();
        continue;
      }
      return k->key;
    }
    bool continued = takeContinued(), resized = takeResized();
    if (continued || resized) {
      if (continued) afterContinue();
      afterResize();
      waitForRoom();
      repaint();
      continue;
    }
    int timeout = wait ? -1 : 0;
    if (decoder_.pending()) {
      if (!partialSince_) partialSince_ = Clock::now();
      auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *partialSince_);
      timeout = std::max(0, kSequenceWaitMs - static_cast<int>(spent.count()));
    } else {
      partialSince_.reset();
    }
    pollfd fds[2] = {{in_, POLLIN, 0}, {wakeFd(), POLLIN, 0}};
    int n = poll(fds, wakeFd() >= 0 ? 2 : 1, timeout);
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
  if (active_) send(writer_.caps().bel);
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
  handTerminalOver();
}

TerminalDisplay::~TerminalDisplay() {
  shutdown();
  if (ownsFd_) ::close(in_);
}

// The terminal's descriptor: standard input and output when both are one, else the controlling
// terminal (opened here; -1 when there is none).
int terminalFd(bool& owned) {
  owned = false;
  if (isatty(0) && isatty(1)) return 1;
  owned = true;
  return ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

void checkTerminal() {
  const char* term = std::getenv("TERM");
  if (!term || !*term) throw TerminalUnusable("TERM is not set");
  bool owned = false;
  int fd = terminalFd(owned);
  if (fd < 0) throw TerminalUnusable("no terminal to draw on");
  std::string why = termProblem(term, fd);
  if (owned) ::close(fd);
  if (!why.empty()) throw TerminalUnusable(why);
}

std::unique_ptr<Display> makeTerminalDisplay(int inFd, int outFd, const char* termType) {
  return std::make_unique<TerminalDisplay>(inFd, outFd, termType);
}

std::unique_ptr<Display> makeTerminalDisplay() {
  checkTerminal();
  const char* term = std::getenv("TERM");
  bool owned = false;
  int fd = terminalFd(owned);
  if (fd < 0) throw TerminalUnusable("the terminal has gone away");
  if (!owned) return makeTerminalDisplay(0, 1, term);
  try {
    return std::make_unique<TerminalDisplay>(fd, fd, term, true);
  } catch (...) {
    ::close(fd);
    throw;
  }
}

}  // namespace orv
