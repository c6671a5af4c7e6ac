#include "runtime/printer.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "base/filemode.h"
#include "base/text.h"
#include "runtime/install.h"

extern char** environ;

namespace orv {
namespace fs = std::filesystem;
namespace {

std::map<std::string, std::string> g_routes;  // port -> queue

// "lpt1" + chr(0) -> "LPT1:"; "acct" + chr(0) + chr(0) -> "ACCT".
std::string cleanName(std::string_view s, bool port) {
  if (size_t nul = s.find('\0'); nul != std::string_view::npos) s = s.substr(0, nul);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  std::string u = upper(s);
  // An empty name stays empty instead of becoming ":", so PRTREDIR can turn it down.
  if (port && !u.empty() && u.back() != ':') u += ':';
  return u;
}

// A program named without a directory is looked for along PATH.
bool canRun(const std::string& prog) {
  if (prog.find('/') != std::string::npos) return ::access(prog.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (true) {
    size_t colon = rest.find(':');
    // Without a further colon this takes the whole rest, the last entry. An empty entry in PATH
    // means the current directory.
    std::string dir(rest.substr(0, colon));
    if (::access(((dir.empty() ? "." : dir) + "/" + prog).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

bool answers(const PrinterTarget& t) {
  if (!t.command.empty()) return canRun(t.command[0]);
  std::error_code ec;
  return fs::is_directory(fs::path(t.file).parent_path(), ec);
}

const PrinterTarget* targetOf(const std::string& port, std::string& error) {
  const Installation& in = install();
  // A route whose queue is not in the installation falls through to the port's own printer.
  if (auto r = g_routes.find(port); r != g_routes.end()) {
    if (auto q = in.queues.find(r->second); q != in.queues.end()) return &q->second;
  }
  if (auto p = in.printers.find(port); p != in.printers.end()) return &p->second;
  error = "printer " + port + " is not configured in " + in.path;
  return nullptr;
}

// A write to a pipe whose reader went away fails with EPIPE instead of ending the program: the
// signal is held back for the write, and the one it raised is taken away.
ssize_t writeNoSignal(int fd, std::string_view bytes) {
  sigset_t pipe, old, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  sigpending(&pending);
  const bool waiting = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t n = ::write(fd, bytes.data(), bytes.size());
  const int err = errno;
  if (n < 0 && err == EPIPE && !waiting) {
    const timespec none{0, 0};
    while (sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return n;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

std::unique_ptr<PrinterOut> openPrinter(std::string_view device, std::string& error) {
  std::string port = cleanName(device, true);
  const PrinterTarget* t = targetOf(port, error);
  if (!t) return nullptr;
  std::unique_ptr<PrinterOut> out(new PrinterOut);
  out->name_ = port;
  if (!t->command.empty()) {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
      error = port + ": " + std::strerror(errno);
      return nullptr;
    }
    out->errFd_ = ::memfd_create("prterr", MFD_CLOEXEC);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, sv[1], 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (out->errFd_ >= 0) posix_spawn_file_actions_adddup2(&fa, out->errFd_, 2);
    std::vector<std::string> args = t->command;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawnp(&out->pid_, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(sv[1]);
    if (rc != 0) {
      ::close(sv[0]);
      out->pid_ = -1;
      error = port + ": cannot start " + t->command[0] + ": " + std::strerror(rc);
      return nullptr;
    }
    out->fd_ = sv[0];
    return out;
  }
  std::error_code ec;
  makeSharedDirs(fs::path(t->file).parent_path(), ec);
  // Without a wait: a pipe that no program reads is refused at once, not waited for forever.
  out->fd_ = openShared(t->file, O_WRONLY | O_APPEND | O_NONBLOCK);
  if (out->fd_ < 0) {
    error = port + ": " + t->file + ": " +
            (errno == ENXIO ? "a pipe that no program reads" : std::strerror(errno));
    return nullptr;
  }
  ::fcntl(out->fd_, F_SETFL, ::fcntl(out->fd_, F_GETFL) & ~O_NONBLOCK);
  out->file_ = t->file;
  return out;
}

bool PrinterOut::write(std::string_view bytes) {
  if (fd_ < 0) {
    if (error_.empty()) error_ = name_ + ": closed";
    return false;
  }
  if (!error_.empty()) return false;
  while (!bytes.empty()) {
    ssize_t n = pid_ >= 0 ? ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                          : writeNoSignal(fd_, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (pid_ < 0) {
        error_ = name_ + ": " + file_ + ": " +
                 (errno == EPIPE ? "the program reading the pipe stopped reading"
                                 : std::string(std::strerror(errno)));
        return false;
      }
      stoppedReading_ = errno == EPIPE || errno == ECONNRESET;
      error_ = name_ + ": " +
               (stoppedReading_ ? "the printer program stopped reading"
                                : std::string(std::strerror(errno)));
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

int PrinterOut::close() {
  int rc = error_.empty() ? 0 : 1;
  if (fd_ >= 0) {
    // Closed before the wait below: a program reading to the end of its input would otherwise
    // never finish, and neither would waitpid.
    if (::close(fd_) != 0 && rc == 0) {
      error_ = name_ + ": " + std::strerror(errno);
      rc = 1;
    }
    fd_ = -1;
  }
  if (pid_ >= 0) {
    int ws = 0;
    while (::waitpid(pid_, &ws, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // A program ended by a signal counts as 128 + its number, so signal 15 gives 143.
    int status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    if (stoppedReading_) error_ += " and ended with status " + std::to_string(status);
    if (status != 0) {
      std::string said;
      if (errFd_ >= 0) {
        char buf[512];
        // Read from offset 0 by pread, since the child shares the file position and has moved it
        // to the end of its text. At most 512 bytes are quoted.
        ssize_t n = ::pread(errFd_, buf, sizeof buf, 0);
        if (n > 0) said = trimmed(std::string(buf, static_cast<size_t>(n)));
      }
      if (error_.empty())
        error_ = name_ + ": the printer program ended with status " + std::to_string(status) +
                 (said.empty() ? "" : ": " + said);
      rc = status;
    }
  }
  if (errFd_ >= 0) {
    ::close(errFd_);
    errFd_ = -1;
  }
  return rc;
}

PrinterOut::~PrinterOut() {
  // After an explicit close() the descriptors and the pid are -1, so nothing is closed or waited
  // for twice.
  close();
}

int PRTREDIR(std::string_view port, std::string_view queue) {
  std::string p = cleanName(port, true), q = cleanName(queue, false);
  const auto& queues = install().queues;
  auto it = queues.find(q);
  // A refused queue leaves an earlier route of the port as it was.
  if (p.empty() || it == queues.end() || !answers(it->second)) return 1;
  g_routes[p] = q;
  return 0;
}

int PRTEND(std::string_view port) {
  return g_routes.erase(cleanName(port, true)) ? 0 : 1;
}

}  // namespace orv
