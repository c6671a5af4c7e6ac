// A station of an installation run headless with its keys written as the test goes: so that a
// test can act between two keys (hold a record, change it) as another station would.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/runtime/tmpdir.h"

namespace orv::stationtest {

class Station {
 public:
  // Starts program (a path) in dir with the installation there; dumps go to dir/name.dump.
  Station(const std::string& program, const std::string& dir, const std::string& name)
      : dump_(dir + "/" + name + ".dump") {
    int p[2];
    if (pipe(p) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(p[0], 0);
      close(p[0]), close(p[1]);
      if (chdir(dir.c_str()) != 0) _exit(120);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      setenv("ORV_CONFIG", (dir + "/orvane.toml").c_str(), 1);
      setenv("ORV_TERM", "headless", 1);
      setenv("ORV_DUMP", dump_.c_str(), 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(121);
    }
    close(p[0]);
    keys_ = p[1];
  }
  ~Station() {
    if (keys_ >= 0) close(keys_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Writes keys, then waits until the program has dumped its screen `dumps` times in all (a
  // "{dump}" among the keys); false when that does not come within a few seconds.
  bool send(const std::string& keys, int dumps) {
    if (write(keys_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return false;
    for (int i = 0; i < 500; ++i) {
      if (static_cast<int>(screens().size()) >= dumps) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Closes the keys and waits for the program's end: its exit status.
  int finish() {
    close(keys_);
    keys_ = -1;
    int st = 0;
    waitpid(pid_, &st, 0);
    waited_ = true;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  // The screens dumped so far, each with its header line.
  std::vector<std::string> screens() const {
    std::vector<std::string> s;
    const std::string d = readText(dump_);
    for (size_t at = d.find("--- screen"); at != std::string::npos;) {
      const size_t next = d.find("\n--- screen", at + 1);
      // A screen is whole once its 25 lines are there.
      std::string one = d.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at);
      if (std::count(one.begin(), one.end(), '\n') >= 26) s.push_back(one);
      at = next == std::string::npos ? next : next + 1;
    }
    return s;
  }

 private:
  std::string dump_;
  pid_t pid_ = -1;
  int keys_ = -1;
  bool waited_ = false;
};

}  // namespace orv::stationtest
