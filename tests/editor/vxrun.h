// Runs vxedit headless: a key script on standard input, the screens of its dump file back.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
    std::filesystem::remove(dumpPath("dump"));
    ProgExit x = runWithKeys(binDir + "/" + prog, {}, env("dump"), script, dir_.path() + "/stderr",
                             dir_.path());
    VxResult r;
    r.status = x.status;
    r.err = x.err;
    r.dumps = dumps("dump");
    return r;
  }

  // vxedit as one station among others: its keys fed piece by piece, its screens dumped to a
  // file of its own, read by dumps(station).
  std::unique_ptr<KeyFed> start(const std::string& station) const {
    std::filesystem::remove(dumpPath(station));
    return std::make_unique<KeyFed>(std::string(std::getenv("ORV_BIN")) + "/vxedit",
                                    std::vector<std::string>{}, env(station),
                                    dir_.path() + "/stderr." + station, dir_.path());
  }
  std::vector<Dump> dumps(const std::string& station) const {
    std::vector<Dump> out;
    std::ifstream d(dumpPath(station));
    for (std::string line; std::getline(d, line);) {
      if (line.starts_with("--- screen ")) {
        out.push_back({line, {}});
      } else if (!out.empty()) {
        out.back().rows.push_back(line);
      }
    }
    return out;
  }

 private:
  std::string dumpPath(const std::string& station) const { return dir_.path() + "/" + station; }
  std::vector<std::string> env(const std::string& station) const {
    return {"ORV_CONFIG=" + config_, "ORV_TERM=headless", "ORV_DUMP=" + dumpPath(station)};
  }

  TempDir dir_;
  std::string demo_, config_;
};

}  // namespace orv
