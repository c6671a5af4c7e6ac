// Running the built tools from a test: a command line through the shell, its exit status and
// standard output; the demo installation.
#pragma once
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tests/runtime/tmpdir.h"

namespace orv::testing {

struct Output {
  int status = -1;
  std::string out;
};

inline std::string bin(const std::string& tool) {
  const char* dir = std::getenv("ORV_BIN");
  return std::string(dir ? dir : ".") + "/" + tool;
}

inline std::string source(const std::string& rel) {
  return std::string(ORV_SOURCE_DIR) + "/" + rel;
}

// cmd runs through sh; standard error goes to standard output so failures can be read.
inline Output run(const std::string& cmd) {
  Output r;
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Makes the demo installation in dir/demo and returns that directory; throws with the setup
// tool's output when it fails.
inline std::string makeDemo(const TempDir& dir) {
  const std::string demo = dir.path() + "/demo";
  Output r = run(quote(bin("orvsetup")) + " demo " + quote(demo));
  if (r.status != 0) throw std::runtime_error("orvsetup demo: " + r.out);
  return demo;
}

// Empties the form files of an installation (the demo comes with its invoice form).
inline void emptyForms(const std::string& installDir) {
  for (const char* file : {"ARVXTITL", "ARVXDEFN"}) {
    Output r =
        run("ORV_CONFIG=" + quote(installDir + "/orvane.toml") + " " + quote(bin("recutil")) +
            " load 'D:\\ORVANE\\CO1\\" + file + "' /dev/null --replace");
    if (r.status != 0) throw std::runtime_error("recutil load " + std::string(file) + ": " + r.out);
  }
}

}  // namespace orv::testing
