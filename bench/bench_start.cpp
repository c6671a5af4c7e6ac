// A program's start against the data it holds: matxfer from its start to its first screen
// (the output selection, where a headless run with an empty key script ends) on a company
// that has posted 100,000 transactions, against its start on the demo company as orvsetup
// makes it, in the same run. Both hold the demo's pending transactions; the big one first
// posted 4,000 times as many through matxfer itself.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/headless_run.h"

namespace {

namespace fs = std::filesystem;
using orv::bench::runHeadless;

constexpr int kCopies = 4000;  // of the demo's 25 pending transactions
constexpr int kRounds = 31;
const char* const kPending = "D:\\ORVANE\\CO1\\IVJC";
const char* const kPosted = "D:\\ORVANE\\CO1\\JCCURTRN";

void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + " failed");
}

// A command of the installation in directory dir, through the shell (the paths are the
// benchmark's own scratch directories).
void sh(const fs::path& dir, const std::string& cmd) {
  check(std::system(("cd '" + dir.string() + "' && " + cmd).c_str()) == 0, cmd);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The record count recutil stat gives for a file of the installation in dir.
long records(const fs::path& dir, const fs::path& bin, const char* file) {
  fs::path out = dir / "stat.json";
  sh(dir, "'" + (bin / "recutil").string() + "' stat '" + file + "' > stat.json");
  std::string s = slurp(out);
  size_t at = s.find("\"records\":");
  check(at != std::string::npos, "recutil stat");
  return std::atol(s.c_str() + at + 10);
}

// The demo installation with kCopies times its pending transactions posted, then its own
// pending transactions again.
void postMany(const fs::path& dir, const fs::path& bin) {
  std::string recutil = "'" + (bin / "recutil").string() + "'";
  sh(dir, recutil + " dump --layout layouts/IVJC.json '" + kPending + "' > pending.jsonl");
  std::string pending = slurp(dir / "pending.jsonl");
  {
    std::ofstream many(dir / "many.jsonl");
    for (int i = 0; i < kCopies; ++i) many << pending;
  }
  sh(dir, recutil + " load --layout layouts/IVJC.json '" + kPending + "' many.jsonl > /dev/null");
  long before = records(dir, bin, kPending);
  // Output to a disk file; the run ends at the first key it waits for after the posting.
  auto r = runHeadless((bin / "matxfer").string(), (dir / "orvane.toml").string(),
                       "{Down}{Down}{Enter}BIG{Enter}");
  check(r.status == 3, "the posting of the big company");
  check(records(dir, bin, kPending) == 0 && records(dir, bin, kPosted) >= before,
        "the posting of every pending transaction");
  std::printf("posted %ld transactions in %.1f s\n", before, r.seconds);
  sh(dir, recutil + " load --layout layouts/IVJC.json '" + kPending + "' pending.jsonl > /dev/null");
}

// matxfer's start to its first screen on the installation in dir.
double start(const fs::path& dir, const fs::path& bin, const std::string& dump = {}) {
  auto r = runHeadless((bin / "matxfer").string(), (dir / "orvane.toml").string(), "", dump);
  check(r.status == 3, "matxfer's start in " + dir.string());
  return r.seconds;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int runBenchmarks() {
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  std::string tmpl = (fs::temp_directory_path() / "bench_startXXXXXX").string();
  check(mkdtemp(tmpl.data()) != nullptr, "scratch directory");
  const fs::path root = tmpl, demo = root / "demo", big = root / "big";
  struct Cleanup {
    fs::path p;
    ~Cleanup() { fs::remove_all(p); }
  } cleanup{root};
  sh(root, "'" + (bin / "orvsetup").string() + "' demo demo > /dev/null");
  fs::copy(demo, big, fs::copy_options::recursive);
  postMany(big, bin);

  // Both show the same first screen.
  start(demo, bin, (root / "demo.dump").string());
  start(big, bin, (root / "big.dump").string());
  std::string first = slurp(root / "demo.dump");
  check(first.find("OUTPUT SELECTION") != std::string::npos && first == slurp(root / "big.dump"),
        "the same first screen on both");

  // The machine is shared: the two take turns, and the best and the median of each count.
  std::vector<double> small, large;
  for (int i = 0; i < kRounds; ++i) {
    small.push_back(start(demo, bin));
    large.push_back(start(big, bin));
  }
  double bestSmall = *std::min_element(small.begin(), small.end());
  double bestLarge = *std::min_element(large.begin(), large.end());
  std::printf(
      "matxfer to its first screen: %.1f ms after 100,000 postings, %.1f ms on the demo "
      "(%.2fx; medians %.1f and %.1f ms, %.2fx; goal 1.2x)\n",
      bestLarge * 1e3, bestSmall * 1e3, bestLarge / bestSmall, median(large) * 1e3,
      median(small) * 1e3, median(large) / median(small));
  char base[80];
  std::snprintf(base, sizeof base, "on the demo %.1f ms (%.2fx); goal 1.2x", bestSmall * 1e3,
                bestLarge / bestSmall);
  orv::bench::figure("start", "matxfer to its first screen, 100,000 posted", bestLarge * 1e3, "ms",
                     base);
  return 0;
}

}  // namespace

int main() {
  try {
    return runBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_start: %s\n", e.what());
    return 1;
  }
}
