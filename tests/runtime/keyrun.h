// Starting a built program from a test: the key script on its standard input, standard error
// to a file, and the test's environment without its own ORV_ entries.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/runtime/tmpdir.h"

extern char** environ;

namespace orv {

struct ProgExit {
  int status = -1;      // exit status, 128 + the signal, or -1 when it did not start
  std::string err;      // standard error
  bool fedAll = false;  // the whole key script went into the pipe
  long maxRssKb = 0;    // the most memory the program held at once
};

// A started program whose key script is fed piece by piece: it waits for the next key while
// the test does something else, and ends when the script is closed and used up.
class KeyFed {
 public:
  // Starts path with args and the entries env ("NAME=value"), in directory cwd unless it is
  // empty; errPath receives standard error.
  KeyFed(const std::string& path, std::vector<std::string> args,
         const std::vector<std::string>& env, const std::string& errPath,
         const std::string& cwd = "")
      : errPath_(errPath) {
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e)
      if (!std::string_view(*e).starts_with("ORV_")) envs.emplace_back(*e);
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> envp, argv;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string prog = path;
    argv.push_back(prog.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2];
    if (::pipe(in) != 0) {
      err_ = "no pipe for " + path;
      return;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    int rc = posix_spawn(&pid_, prog.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    if (rc != 0) {
      ::close(in[1]);
      pid_ = 0;
      err_ = "cannot spawn " + path;
      return;
    }
    keys_ = in[1];
  }
  KeyFed(const KeyFed&) = delete;
  KeyFed& operator=(const KeyFed&) = delete;
  ~KeyFed() { finish(); }

  // Sends more of the script; false when it did not all go into the pipe.
  bool feed(std::string_view script) {
    return keys_ >= 0 &&
           ::write(keys_, script.data(), script.size()) == static_cast<ssize_t>(script.size());
  }
  // Closes the script and waits for the end of the program.
  ProgExit finish() {
    ProgExit r;
    r.err = err_;
    if (keys_ >= 0) ::close(keys_), keys_ = -1;
    if (pid_ == 0) return r;
    int ws = 0;
    struct rusage use {};
    ::wait4(pid_, &ws, 0, &use);
    r.maxRssKb = use.ru_maxrss;
    pid_ = 0;
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    r.err = readText(errPath_);
    return r;
  }

 private:
  std::string errPath_, err_;
  pid_t pid_ = 0;
  int keys_ = -1;
};

// Runs path with the whole key script (see KeyFed).
inline ProgExit runWithKeys(const std::string& path, std::vector<std::string> args,
                            const std::vector<std::string>& env, const std::string& script,
                            const std::string& errPath, const std::string& cwd = "") {
  KeyFed p(path, std::move(args), env, errPath, cwd);
  const bool fed = p.feed(script);
  ProgExit r = p.finish();
  r.fedAll = fed;
  return r;
}

}  // namespace orv
