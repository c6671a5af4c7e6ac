// Runs vxedit headless: a key script on standard input, the screens of its dump file back.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runtime/tmpdir.h"

extern char** environ;

namespace orv {

struct Dump {
  std::string head;               // "--- screen N beeps B cursor R,C ---"
  std::vector<std::string> rows;  // 25 rows, UTF-8
  // Row r (1-based) of the screen.
  const std::string& row(int r) const { return rows.at(static_cast<size_t>(r - 1)); }
  int beeps() const { return std::stoi(head.substr(head.find("beeps ") + 6)); }
};

struct VxResult {
  int status = -1;
  std::string err;
  std::vector<Dump> dumps;
};

// The demo installation (orvsetup demo) in a directory of its own; programs run from binDir.
class VxRunner {
 public:
  VxRunner() {
    std::string cmd = std::string(std::getenv("ORV_BIN")) + "/orvsetup demo " + dir_.path() +
                      "/demo > /dev/null";
    if (std::system(cmd.c_str()) != 0) std::abort();
    config_ = dir_.path() + "/demo/orvane.toml";
  }
  const TempDir& dir() const { return dir_; }
  // The demo installation's directory.
  std::string demo() const { return dir_.path() + "/demo"; }

  VxResult run(const std::string& script, const std::string& binDir = std::getenv("ORV_BIN"),
               const std::string& prog = "vxedit") const {
    std::string dump = dir_.path() + "/dump", errPath = dir_.path() + "/stderr";
    std::filesystem::remove(dump);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e)
      if (!std::string_view(*e).starts_with("ORV_")) envs.emplace_back(*e);
    envs.push_back("ORV_CONFIG=" + config_);
    envs.push_back("ORV_TERM=headless");
    envs.push_back("ORV_DUMP=" + dump);
    std::vector<char*> envp, argv;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = binDir + "/" + prog;
    argv.push_back(path.data());
    argv.push_back(nullptr);
    int in[2];
    if (::pipe(in) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&fa, dir_.path().c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    VxResult r;
    if (rc != 0) {
      ::close(in[1]);
      r.err = "cannot spawn " + path;
      return r;
    }
    (void)!::write(in[1], script.data(), script.size());
    ::close(in[1]);
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    std::stringstream es;
    es << std::ifstream(errPath).rdbuf();
    r.err = es.str();
    std::ifstream d(dump);
    for (std::string line; std::getline(d, line);) {
      if (line.starts_with("--- screen ")) {
        r.dumps.push_back({line, {}});
      } else if (!r.dumps.empty()) {
        r.dumps.back().rows.push_back(line);
      }
    }
    return r;
  }

 private:
  TempDir dir_;
  std::string config_;
};

}  // namespace orv
