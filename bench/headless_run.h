// One run of a program of the installation with a headless key script (ORV_TERM=headless),
// the script on its standard input and its standard error to /dev/null: its wall time and
// exit status. Screens go to dump when it is not empty.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace orv::bench {

struct HeadlessRun {
  double seconds = 0;
  int status = -1;  // exit status; -1 when it did not exit
};

inline HeadlessRun runHeadless(const std::string& program, const std::string& config,
                               const std::string& script, const std::string& dump = {}) {
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("ORV_")) envs.emplace_back(*e);
  envs.push_back("ORV_CONFIG=" + config);
  envs.push_back("ORV_TERM=headless");
  if (!dump.empty()) envs.push_back("ORV_DUMP=" + dump);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  HeadlessRun r;
  int in[2];
  if (pipe(in) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_addclose(&fa, in[1]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(in[0]);
  if (spawned != 0) {
    close(in[1]);
    return r;
  }
  bool written = write(in[1], script.data(), script.size()) == ssize_t(script.size());
  close(in[1]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (written && WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
  return r;
}

}  // namespace orv::bench
