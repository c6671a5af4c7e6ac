// What the terminal display costs: bytes sent for small and full changes, CPU time per key
// read and flush. The display runs on a pseudo-terminal (80x25, xterm-256color, UTF-8); a
// thread counts what arrives on the other side.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/cp437.h"
#include "base/pad.h"
#include "bench/figures.h"
#include "runtime/display.h"
#include "runtime/keydecode.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "runtime/terminal.h"
#include "screen/color_schemes.h"
#include "screen/dialog_box.h"
#include "screen/prompt_lines.h"
#include "screen/status_line.h"

namespace orv {
namespace {

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
      throw std::runtime_error("no pseudo-terminal");
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) throw std::runtime_error("cannot open the pseudo-terminal");
    winsize ws{};
    ws.ws_row = kRows;
    ws.ws_col = kCols;
    ioctl(slave_, TIOCSWINSZ, &ws);
    reader_ = std::thread([this] {
      char buf[65536];
      ssize_t n;
      while ((n = read(master_, buf, sizeof buf)) > 0) received_ += static_cast<size_t>(n);
    });
  }
  ~Pty() {
    close(slave_);  // the reader sees the end
    reader_.join();
    close(master_);
  }
  int slave() const { return slave_; }
  void type(std::string_view bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("cannot type");
  }
  // Bytes received since the last call, once nothing more has come for a while.
  size_t settled() {
    size_t last = received_;
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      size_t now = received_;
      if (now == last) break;
      last = now;
    }
    size_t n = last - taken_;
    taken_ = last;
    return n;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::atomic<size_t> received_{0};
  size_t taken_ = 0;
};

// A dialog screen as the programs draw it: background, boxes with shadows, prompts, status line.
ScreenState dialogScreen() {
  ScreenState saved = screen();
  COLORS(7, 0);
  for (int r = 1; r <= kRows; ++r) PRINTAT(r, 1, std::string(kCols, cp437("░")[0]));
  SETCLR(6);
  DRAWWIN(3, 5, 12, 60, "Report Layout: Lines");
  int r = 4;
  for (int i = 1; i <= 12; ++i)
    PROW(r, 7, "Line " + std::to_string(i) + " of the page layout ....");
  PROMPT(3, 5, "F2=Save|Esc=Cancel|~U~D=Move");
  SETCLR(5);
  DRAWWIN(-18, 20, 2, 40, "");
  r = 19;
  PROW(r, 22, "Saving the form");
  STATLINE();
  PROMPT(25, 1, "Layout|Lines|Totals");
  ScreenState s = screen();
  screen() = saved;
  return s;
}

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Printed, and kept for the table of every benchmark's figures.
void report(const char* what, double value, const char* unit, const char* note = "") {
  std::printf("%-44s %8.1f %s%s%s\n", (std::string(what) + ":").c_str(), value, unit,
              *note ? " " : "", *note ? (std::string("(") + note + ")").c_str() : "");
  orv::bench::figure("terminal", what, value, unit, note);
}

// CPU seconds to decode bytes fed in reads of 256, as the terminal reads them, taking the keys
// after each read.
double decodeSeconds(const std::string& bytes) {
  KeyDecoder dec;
  double t0 = cpuSeconds();
  size_t keys = 0;
  for (size_t at = 0; at < bytes.size(); at += 256) {
    dec.feed(std::string_view(bytes).substr(at, 256));
    while (dec.next()) ++keys;
  }
  dec.expire();
  while (dec.next()) ++keys;
  double spent = cpuSeconds() - t0;
  if (keys > bytes.size()) std::printf("?");  // keeps the loop from being optimised away
  return spent;
}

// A paste of an unterminated escape sequence against the same number of typed characters:
// both must grow linearly with the input.
void decoderScaling() {
  for (size_t kb : {100, 200}) {
    std::string paste = "\x1b[", typed;
    while (paste.size() < kb * 1024) paste += "1234567890;";
    while (typed.size() < paste.size()) typed += "abcdefghij";
    const double pasted = decodeSeconds(paste) * 1e3, plain = decodeSeconds(typed) * 1e3;
    std::printf("decode %3zu KB: unterminated sequence %7.2f ms, typed text %7.2f ms\n", kb, pasted,
                plain);
    char what[64], baseline[48];
    std::snprintf(what, sizeof what, "decoding %zu KB of an unterminated sequence", kb);
    std::snprintf(baseline, sizeof baseline, "as much typed text %.2f ms", plain);
    orv::bench::figure("terminal", what, pasted, "ms", baseline);
  }
}

void run() {
  setenv("LC_ALL", "C.UTF-8", 1);
  decoderScaling();
  Pty pty;
  auto d = makeTerminalDisplay(pty.slave(), pty.slave(), "xterm-256color");
  ScreenState s = dialogScreen();
  d->flush(s);
  report("first paint with the screen cleared", double(pty.settled()), "bytes");

  // Every cell changes, the colours stay in their runs.
  constexpr int kRepaints = 50;
  ScreenState other = s;
  for (auto& c : other.cells) c.ch = c.ch == ' ' ? '.' : static_cast<unsigned char>(c.ch ^ 1);
  for (int i = 0; i < kRepaints; ++i) d->flush(i % 2 ? s : other);
  report("full repaint of a dialog screen", double(pty.settled()) / kRepaints, "bytes");

  ScreenState worst = s, worst2 = s;
  for (int i = 0; i < kRows * kCols; ++i) {
    worst.cells[i] = {static_cast<unsigned char>('A' + i % 26),
                      static_cast<unsigned char>(i % 128)};
    worst2.cells[i] = {static_cast<unsigned char>(cp437("╬")[0]),
                       static_cast<unsigned char>((i + 61) % 128)};
  }
  for (int i = 0; i < kRepaints; ++i) d->flush(i % 2 ? worst : worst2);
  report("full repaint, every cell in other colours", double(pty.settled()) / kRepaints, "bytes",
         "worst case");
  d->flush(s);
  pty.settled();

  constexpr int kCells = 2000;
  std::mt19937 rng(7);
  for (int i = 0; i < kCells; ++i) {
    int at = static_cast<int>(rng() % (kRows * kCols));
    s.cells[at].ch = static_cast<unsigned char>(s.cells[at].ch == 'X' ? 'Y' : 'X');
    d->flush(s);
  }
  report("one-cell change, anywhere, cursor off", double(pty.settled()) / kCells, "bytes",
         "average");

  for (int i = 0; i < kCells; ++i) {
    s.cells[kRows * kCols - 1].ch = static_cast<unsigned char>(i % 2 ? 'X' : 'Y');
    d->flush(s);
  }
  report("one-cell change at row 25, column 80", double(pty.settled()) / kCells, "bytes");

  // Typing into a field: the character appears at the cursor, the cursor moves on.
  s.cursorOn = true;
  s.curRow = 10, s.curCol = 7;
  d->flush(s);
  pty.settled();
  constexpr int kTyped = 50;
  for (int i = 0; i < kTyped; ++i) {
    s.cells[(s.curRow - 1) * kCols + s.curCol - 1] = {static_cast<unsigned char>('a' + i % 26),
                                                      0x1f};
    ++s.curCol;
    d->flush(s);
  }
  report("typing one character into a field", double(pty.settled()) / kTyped, "bytes");

  // A key read through the terminal and decoded, its code shown, the screen flushed.
  constexpr int kKeys = 5000;
  const std::string keys[] = {"\x1bOP", "\x1b[6;5~", "\x1bx", "a", "\x1b[1;5D"};
  s.cursorOn = false;
  double spent = 0;
  for (int i = 0; i < kKeys; ++i) {
    const std::string& k = keys[i % 5];
    pty.type(k);
    double t0 = cpuSeconds();
    std::string got = d->readKey(true).value_or("");
    std::string shown = PADR(describeKey(Key(got)), 8);
    for (int c = 0; c < 8; ++c)
      s.cells[12 * kCols + 40 + c].ch = static_cast<unsigned char>(shown[c]);
    d->flush(s);
    spent += cpuSeconds() - t0;
  }
  pty.settled();
  report("CPU time per key read, decoded and flushed", spent / kKeys * 1e6, "us");
  d->shutdown();
}

}  // namespace
}  // namespace orv

int main() {
  try {
    orv::run();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_terminal: %s\n", e.what());
    return 1;
  }
}
