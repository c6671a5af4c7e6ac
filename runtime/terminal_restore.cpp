#include "runtime/terminal_restore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "runtime/progstart.h"
#include "runtime/system.h"

namespace orv {
namespace {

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
volatile sig_atomic_t g_gaveBack = 0;   // the suspend key gave the terminal back before the stop

// The modes back, the program screen left showing; safe inside a signal handler.
void giveModesBack() {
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
    giveModesBack();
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
  bool ours = g_restore.active || g_gaveBack;
  g_gaveBack = 0;
  if (g_restore.active) restoreTerminal();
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

// A program started on a held screen that ends without drawing (a bad installation file, a
// refused start) must not leave the user on the program screen.
void releaseHeldScreen() {
  const char* held = std::getenv(kHeldVar);
  if (!held || hasWaitingCaller() || !isatty(1)) return;
  std::string seq;
  for (size_t i = 0; held[i] && held[i + 1]; i += 2) {
    auto nib = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    seq += static_cast<char>(nib(held[i]) * 16 + nib(held[i + 1]));
  }
  [[maybe_unused]] ssize_t n = ::write(1, seq.data(), seq.size());
}

[[maybe_unused]] const bool g_heldReleaseSet = [] {
  if (std::getenv(kHeldVar)) std::atexit(releaseHeldScreen);
  return true;
}();

}  // namespace

void writeTerminal(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    ssize_t k = ::write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    p += k;
    n -= static_cast<size_t>(k);
  }
}

void installTerminalHandlers() {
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

void setRestoreTarget(int fd, const termios* saved) {
  g_restore.fd = fd;
  g_restore.haveSaved = saved != nullptr;
  if (saved) g_restore.saved = *saved;
}

void setRestoreBytes(std::string_view restore, std::string_view handOver) {
  g_restore.handLen = std::min(handOver.size(), sizeof g_restore.hand);
  std::memcpy(g_restore.hand, handOver.data(), g_restore.handLen);
  int w = 1 - g_restore.which;
  size_t n = std::min(restore.size(), sizeof g_restore.seq[w]);
  std::memcpy(g_restore.seq[w], restore.data(), n);
  g_restore.len[w] = n;
  g_restore.which = w;
}

void markTerminalTaken() {
  g_restore.active = 1;
  g_restore.handed = 0;
}

void restoreTerminal() {
  if (!g_restore.active && !g_restore.handed) return;
  g_restore.active = 0;
  g_restore.handed = 0;
  int w = g_restore.which;
  writeTerminal(g_restore.fd, {g_restore.seq[w], g_restore.len[w]});
  if (g_restore.haveSaved) tcsetattr(g_restore.fd, TCSADRAIN, &g_restore.saved);
}

void handTerminalOver() {
  if (!g_restore.active) return;
  int w = g_restore.which;
  ::setenv(kHeldVar, hex({g_restore.seq[w], g_restore.len[w]}).c_str(), 1);
  giveModesBack();
}

void clearHeldScreen() {
  ::unsetenv(kHeldVar);
}

bool takeResized() {
  bool r = g_resized;
  g_resized = 0;
  return r;
}

bool takeContinued() {
  bool c = g_continued;
  g_continued = 0;
  return c;
}

void wakeKeyWait() {
  wake();
}

int wakeFd() {
  return g_wake[0];
}

void drainWake() {
  char buf[64];
  while (g_wake[0] >= 0 && ::read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

bool isSuspendKey(const std::string& key) {
  if (!g_restore.haveSaved || !(g_restore.saved.c_lflag & ISIG)) return false;
  cc_t c = g_restore.saved.c_cc[VSUSP];
  return c != _POSIX_VDISABLE && key == std::string(1, static_cast<char>(c));
}

// The terminal goes back before anything stops: once one process of the group has stopped,
// the shell may take the terminal, and a restore still under way would then meet SIGTTOU,
// stopping this process again after the job is continued.
void suspendJob() {
  struct sigaction now {};
  sigaction(SIGTSTP, nullptr, &now);
  if (now.sa_handler == SIG_IGN) return;  // started without job control: nothing stops
  if (g_restore.active) {
    restoreTerminal();
    g_gaveBack = 1;
  }
  ::kill(0, SIGTSTP);
  // Not stopped after all (the signal held back): the terminal is taken again at once.
  if (g_gaveBack) {
    g_gaveBack = 0;
    g_continued = 1;
    wake();
  }
}

}  // namespace orv
