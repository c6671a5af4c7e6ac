// Runs vxedit headless: a key script on standard input, the screens of its dump file back.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/runtime/keyrun.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"

namespace orv {

struct Dump {
  std::string head;               // "--- screen N beeps B cursor R,C ---"
  std::vector<std::string> rows;  // 25 rows, UTF-8
  // Row r (1-based) of the screen.
  const std::string& row(int r) const { return rows.at(static_cast<size_t>(r - 1)); }
  int beeps() const { return std::stoi(head.substr(head.find("beeps ") + 6)); }
};

// True when some row of the screen holds text.
inline bool shows(const Dump& d, const std::string& text) {
  for (const std::string& row : d.rows)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

struct VxResult {
  int status = -1;
  std::string err;
  std::vector<Dump> dumps;
};

// The demo installation (orvsetup demo) in a directory of its own; programs run from binDir.
class VxRunner {
 public:
  VxRunner() : demo_(testing::makeDemo(dir_)), config_(demo_ + "/orvane.toml") {}
  // The demo installation's directory.
  const std::string& demo() const { return demo_; }

  VxResult run(const std::string& script, const std::string& binDir = std::getenv("ORV_BIN"),
               const std::string& prog = "vxedit") const {
    std::string dump = dir_.path() + "/dump", errPath = dir_.path() + "/stderr";
    std::filesystem::remove(dump);
    ProgExit x = runWithKeys(binDir + "/" + prog, {},
                             {"ORV_CONFIG=" + config_, "ORV_TERM=headless", "ORV_DUMP=" + dump},
                             script, errPath, dir_.path());
    VxResult r;
    r.status = x.status;
    r.err = x.err;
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
  std::string demo_, config_;
};

}  // namespace orv
