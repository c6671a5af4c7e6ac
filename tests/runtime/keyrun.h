// Starting a built program from a test: the key script on its standard input, standard error
// to a file, and the test's environment without its own ORV_ entries.
#pragma once
#include <fcntl.h>
#include <spawn.h>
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
};

// Runs path with args and the entries env ("NAME=value"), in directory cwd unless it is empty;
// errPath receives standard error.
inline ProgExit runWithKeys(const std::string& path, std::vector<std::string> args,
                            const std::vector<std::string>& env, const std::string& script,
                            const std::string& errPath, const std::string& cwd = "") {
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

  ProgExit r;
  int in[2];
  if (::pipe(in) != 0) {
    r.err = "no pipe for " + path;
    return r;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_addclose(&fa, in[1]);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  if (rc != 0) {
    ::close(in[1]);
    r.err = "cannot spawn " + path;
    return r;
  }
  r.fedAll = ::write(in[1], script.data(), script.size()) == static_cast<ssize_t>(script.size());
  ::close(in[1]);
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  r.err = readText(errPath);
  return r;
}

}  // namespace orv
