// Another process calling the record manager for a test: the test sends it calls one at a
// time and reads their results, so it can interleave two stations step by step.
#pragma once
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "recman/btrv.h"
#include "tests/recman/pgsessions.h"
#include "tests/recman/rectest.h"

namespace orv::rectest {

struct Reply {
  Status status = statusFromNumber(-1);
  std::string key, data;
};

// A task a peer runs on its own (a loop of work), given the peer's argument; its result is
// sent back as the status.
using PeerTask = std::function<int(int)>;

class Peer {
 public:
  // A process with its own station name on backend b; task is what Run asks it to do.
  explicit Peer(const std::string& station, PeerTask task = nullptr, Backend b = Backend::Sqlite)
      : backend_(b) {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) abort();
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // A task runs until it is killed: a test that dies first takes its peers with it.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);
      ::close(down[1]);
      ::close(up[0]);
      nameSessions();
      useStation(station, b);
      serve(down[0], up[1], task);
      _exit(0);
    }
    ::close(down[0]);
    ::close(up[1]);
    to_ = down[1];
    from_ = up[0];
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  ~Peer() {
    if (pid_ > 0) {
      ::close(to_);
      ::close(from_);
      int ws;
      waitpid(pid_, &ws, 0);
    }
  }

  static constexpr OpCode Run = OpCode::fromWord(-1);  // run the task with keyno as its argument
  // Hands the locked read of word keyno ahead (BTRVAHEAD), with the key buffer and file given.
  static constexpr OpCode Ahead = OpCode::fromWord(-2);

  void send(OpCode op, int file, const std::string& key, const std::string& data, int keyno = 0) {
    int head[5] = {op.word(), file, keyno, int(key.size()), int(data.size())};
    put(head, sizeof head);
    put(key.data(), key.size());
    put(data.data(), data.size());
  }
  // The reply to the call sent last; status -1 when the peer does not answer within 20 s.
  Reply receive() {
    Reply r;
    int head[3];
    if (!get(head, sizeof head)) return r;
    r.key.resize(size_t(head[1]));
    r.data.resize(size_t(head[2]));
    if (!get(r.key.data(), r.key.size()) || !get(r.data.data(), r.data.size())) return r;
    r.status = statusFromNumber(head[0]);
    return r;
  }
  Reply call(OpCode op, int file, const std::string& key, const std::string& data, int keyno = 0) {
    send(op, file, key, data, keyno);
    return receive();
  }
  int run(int arg) { return statusNumber(call(Run, 0, "", "", arg).status); }
  void startRun(int arg) { send(Run, 0, "", "", arg); }
  // Ends the process the hard way, in whatever it was doing; returns once the server has
  // finished what the process left under way.
  void kill() {
    ::kill(pid_, SIGKILL);
    int ws;
    waitpid(pid_, &ws, 0);
    if (backend_ == Backend::Postgres) {
      EXPECT_TRUE(sessionsEnded(pid_)) << "the killed station's session did not end";
    }
    ::close(to_);
    ::close(from_);
    pid_ = -1;
  }

 private:
  static void serve(int in, int out, const PeerTask& task) {
    for (;;) {
      int head[5];
      if (!readAll(in, head, sizeof head, -1)) return;
      std::string key(size_t(head[3]), '\0'), data(size_t(head[4]), '\0');
      if (!readAll(in, key.data(), key.size(), -1) || !readAll(in, data.data(), data.size(), -1))
        return;
      int st = -1;
      if (head[0] == Run.word()) {
        st = task ? task(head[2]) : -1;
      } else if (head[0] == Ahead.word()) {
        BTRVAHEAD(OpCode::fromWord(head[2]), key, 0, head[1]);
        st = 0;
      } else {
        Status s = Status::Ok;
        BTRV(OpCode::fromWord(head[0]), s, key, head[2], data, head[1], 1);
        st = statusNumber(s);
      }
      int reply[3] = {st, int(key.size()), int(data.size())};
      writeAll(out, reply, sizeof reply);
      writeAll(out, key.data(), key.size());
      writeAll(out, data.data(), data.size());
    }
  }
  static bool readAll(int fd, void* p, size_t n, int timeoutMs) {
    char* c = static_cast<char*>(p);
    while (n > 0) {
      pollfd pf{fd, POLLIN, 0};
      if (poll(&pf, 1, timeoutMs) <= 0) return false;
      ssize_t r = ::read(fd, c, n);
      if (r <= 0) return false;
      c += r;
      n -= size_t(r);
    }
    return true;
  }
  static void writeAll(int fd, const void* p, size_t n) {
    const char* c = static_cast<const char*>(p);
    while (n > 0) {
      ssize_t w = ::write(fd, c, n);
      if (w <= 0) return;
      c += w;
      n -= size_t(w);
    }
  }
  void put(const void* p, size_t n) { writeAll(to_, p, n); }
  bool get(void* p, size_t n) { return readAll(from_, p, n, 20000); }

  Backend backend_;
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
};

}  // namespace orv::rectest
