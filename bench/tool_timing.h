// Timing the installed tools from a benchmark: the built programs run through the shell in an
// installation's directory, a demo installation, a file emptied, the median of runs.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace orv::bench {

inline std::string bin(const std::string& tool) {
  return (std::filesystem::path(ORV_BIN_DIR) / tool).string();
}

// Runs cmd in dir through the shell and returns the seconds it took; exits when it fails,
// unless mayFail.
inline double timed(const std::string& dir, const std::string& cmd, bool mayFail = false) {
  const std::string full = "cd '" + dir + "' && ORV_CONFIG=orvane.toml " + cmd + " >/dev/null 2>&1";
  auto t0 = std::chrono::steady_clock::now();
  const int st = std::system(full.c_str());
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (st != 0 && !mayFail) {
    std::fprintf(stderr, "failed: %s\n", full.c_str());
    std::exit(1);
  }
  return s;
}

inline std::string makeDemo(const std::string& dir) {
  if (std::system(("'" + bin("orvsetup") + "' demo '" + dir + "' >/dev/null").c_str()) != 0) {
    std::fprintf(stderr, "orvsetup demo failed\n");
    std::exit(1);
  }
  return dir;
}

// Empties a company file of the installation in dir.
inline void emptyFile(const std::string& dir, const std::string& file) {
  timed(dir, "'" + bin("recutil") + "' load 'D:\\ORVANE\\CO1\\" + file + "' /dev/null --replace");
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace orv::bench
