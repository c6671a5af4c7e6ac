// The posting run against the bare record operations: 10,000 pending transactions (half of the
// items with cost layers, history and usage on) posted to a disk recap, then the very same
// record-manager calls, commits included, replayed straight on a copy of the starting files.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "posting/postrec.h"
#include "posting/postrun.h"
#include "recman/btrv.h"
#include "recman/recdef.h"
#include "runtime/bytes.h"
#include "runtime/install.h"

namespace {

struct Call {
  int op, keyno, fileno, mode, status;
  std::string key, data;
};
std::vector<Call> gTrace;
bool gRecord = false;

}  // namespace

// Every record-manager call of the posting is seen on its way through (linked with --wrap).
#define BTRV_SYM _ZN3orv4BTRVEiRiRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiS7_ii
#define CAT(a, b) a##b
#define WRAP(s) CAT(__wrap_, s)
#define REAL(s) CAT(__real_, s)
extern "C" void REAL(BTRV_SYM)(int, int&, std::string&, int, std::string&, int, int);
extern "C" void WRAP(BTRV_SYM)(int op, int& st, std::string& key, int keyno, std::string& data,
                               int file, int mode) {
  if (gRecord) gTrace.push_back({op, keyno, file, mode, 0, key, data});
  REAL(BTRV_SYM)(op, st, key, keyno, data, file, mode);
  if (gRecord) gTrace.back().status = st;
}

namespace {

using namespace orv;
using Clock = std::chrono::steady_clock;
constexpr int kTxns = 10000, kItems = 2000;

int bt(int op, int file, std::string& key, std::string& data) {
  int st = -1;
  REAL(BTRV_SYM)(op, st, key, 0, data, file, 1);
  return st;
}
void stop() {
  std::string k, d;
  bt(btop::Stop, 0, k, d);
}

std::string path(const char* name) {
  return std::string("C:\\ACCT\\CO1\\") + name;
}

void create(const char* name, int reclen, std::vector<RecSeg> segs, bool dup) {
  RecDef def;
  def.reclen = reclen;
  RecKey k;
  k.segs = std::move(segs), k.dup = dup;
  def.keys.push_back(k);
  std::string key = path(name) + '\0', data = createBuffer(def);
  if (bt(btop::Create, 0, key, data) != 0)
    std::fprintf(stderr, "cannot create %s\n", name), exit(1);
}

void load(const char* name, const std::vector<std::string>& recs) {
  std::string key = path(name) + '\0', data(1, '\0');
  bt(btop::Open, 1, key, data);
  bt(btop::BeginTransaction, 1, key, data);
  for (const std::string& r : recs) {
    data = r;
    if (bt(btop::Insert, 1, key, data) != 0)
      std::fprintf(stderr, "cannot load %s\n", name), exit(1);
  }
  bt(btop::EndTransaction, 1, key, data);
  bt(btop::Close, 1, key, data);
}

std::string itemOf(int i) {
  char b[19];
  std::snprintf(b, sizeof b, "ITEM%05d", i);
  return b;
}

void seed() {
  create("IVJC", 106, {{0, 18}, {48, 5}}, true);
  create("JCCURTRN", 110, {{0, 26}}, true);
  create("IVJCDIST", 60, {{0, 8}}, true);
  create("JCONE", 162, {{0, 2}}, false);
  create("IVITMLOC", 160, {{0, 23}}, false);
  create("IVLAYERS", 45, {{0, 29}}, true);
  create("IVHISTRY", 64, {{0, 29}}, true);
  create("IVUSAGE", 535, {{0, 23}}, false);
  create("JCCONTRL", 64, {{0, 2}}, false);
  JobSegments s;
  s.width[1] = 5, s.width[2] = 3, s.width[3] = 3;
  s.name[1] = "JOB", s.name[2] = "PHASE", s.name[3] = "COST";
  load("JCONE", {r2Record(s)});
  std::vector<std::string> loc, layers, ivjc;
  for (int i = 0; i < kItems; ++i) {
    std::string il(23, ' ');
    putText(il, 0, 18, itemOf(i)), putText(il, 18, 5, "MAIN");
    std::string r(160, ' ');
    putText(r, 0, 23, il), putF64(r, kLocCost, 4.25), putF64(r, kLocOnHand, 1000);
    loc.push_back(r);
    if (i % 2 == 0)
      for (const char* d : {"890101", "900101", "910101"})
        layers.push_back(layerRecord(il, {d, 7, 2.5}));
  }
  for (int t = 0; t < kTxns; ++t) {
    char units[11], job[21];
    std::snprintf(units, sizeof units, "%d.%d", 1 + t % 9, t % 4);
    std::snprintf(job, sizeof job, "%05d%03d%03d", 10000 + t % 50, t % 7, t % 11);
    ivjc.push_back(ivjcRecord({itemOf(t % kItems), "BENCH ITEM", "MAIN", units, "052391", job, "M",
                               "14000000", "50001000"}));
  }
  load("IVITMLOC", loc), load("IVLAYERS", layers), load("IVJC", ivjc);
}

struct BenchUi : PostUi {
  FILE* out;
  explicit BenchUi(FILE* f) : out(f) {}
  void openingFile(std::string_view) override {}
  bool lockActive() override { return false; }
  void updateConflict() override {}
  void serverGone() override {}
  void fatal(const FatalCall& c) override { std::fprintf(stderr, "fatal status %d\n", c.status); }
  void runError(std::string_view what) override {
    std::fprintf(stderr, "error %s\n", std::string(what).c_str());
  }
  void noTransactions() override {}
  std::optional<RecapOutput> chooseOutput(PostBlock&) override {
    RecapOutput o;
    o.DEVICE = 3, o.PGLEN = 66, o.LPP = 61;
    o.write = [this](std::string_view s) {
      std::fwrite(s.data(), 1, s.size(), out), std::fflush(out);
    };
    o.close = [] {};
    return o;
  }
  void processing() override {}
  void showItem(std::string_view) override {}
  void pageStatus() override {}
  bool escPending() override { return false; }
  bool confirmAbort() override { return false; }
  void ending(std::string_view) override {}
  std::string today() override { return "12/22/26"; }
  void pause(int) override {}
};

PostBlock block() {
  PostBlock b;
  b.ENTERKEY = "\r", b.ESCKEY = "\x1b", b.MODLIST = "JC,IV,", b.ROOTDIR = "\\ACCT";
  b.SUBDIR = {"\\CO1", "\\WORK", "\\WORK"};
  b.SLOTPATH[0] = "C:", b.SLOTNAME[1] = "JC";
  const char* names[] = {"IVITMLOC", "IVLAYERS", "IVHISTRY", "IVUSAGE"};
  for (int s = 2; s <= 5; ++s) b.SLOTNAME[s] = names[s - 2];
  b.SLOTNAME[10] = "JCCONTRL";
  for (int s : {2, 3, 4, 5, 10}) b.SLOTPATH[s] = "C:\\ACCT\\CO1", b.SLOTMODE[s] = 1;
  b.COSTMETH = "F", b.IVHIST = "Y", b.IVUSAGE = "Y";
  return b;
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "benchpostXXXXXX").string();
  std::string dir = mkdtemp(tmpl.data());
  fs::create_directories(dir + "/ACCT/CO1");
  fs::create_directories(dir + "/ACCT/WORK");
  std::ofstream(dir + "/orvane.toml")
      << "[install]\nroot = 'C:\\ACCT'\ncompany = 'CO1'\nstation = 'ST1'\n"
         "workdir = 'WORK'\n[drives]\nC = '"
      << dir << "'\n";
  loadInstall(dir + "/orvane.toml");
  seed();
  stop();
  fs::copy(dir + "/ACCT/CO1", dir + "/start", fs::copy_options::recursive);

  auto restore = [&] {
    stop();
    fs::remove_all(dir + "/ACCT/CO1");
    fs::copy(dir + "/start", dir + "/ACCT/CO1", fs::copy_options::recursive);
    sync();  // the copy's writes are not charged to the first commits
  };
  // The machine is shared: each side runs three times, in turn, and the best run counts.
  double run = 1e9, bare = 1e9, runCpu = 1e9, bareCpu = 1e9;
  long commits = 0, differ = 0;
  for (int round = 0; round < 3; ++round) {
    restore();
    FILE* recap = std::fopen((dir + "/ACCT/WORK/BENCH.OUT").c_str(), "wb");
    BenchUi ui(recap);
    PostBlock blk = block();
    gRecord = round == 0;
    auto t0 = Clock::now();
    std::clock_t c0 = std::clock();
    MATXFER(blk, ui, [](long) { return 'C'; });
    run = std::min(run, seconds(Clock::now() - t0));
    runCpu = std::min(runCpu, double(std::clock() - c0) / CLOCKS_PER_SEC);
    gRecord = false;
    std::fclose(recap);

    restore();
    std::vector<Call> calls = gTrace;  // the replay's buffers are its own
    commits = 0;
    auto t1 = Clock::now();
    std::clock_t c1 = std::clock();
    for (Call& c : calls) {
      int st = -1;
      REAL(BTRV_SYM)(c.op, st, c.key, c.keyno, c.data, c.fileno, c.mode);
      if (st != c.status) ++differ;
      if (c.op == btop::EndTransaction) ++commits;
    }
    bare = std::min(bare, seconds(Clock::now() - t1));
    bareCpu = std::min(bareCpu, double(std::clock() - c1) / CLOCKS_PER_SEC);
  }
  stop();
  fs::remove_all(dir);

  std::printf(
      "posting: %d transactions in %.3f s = %.0f transactions/s (%zu record calls, %ld commits)\n",
      kTxns, run, kTxns / run, gTrace.size(), commits);
  std::printf("bare record operations, same calls and commits: %.3f s = %.0f transactions/s\n",
              bare, kTxns / bare);
  std::printf("ratio posting / bare: %.2fx wall, %.2fx CPU (%.3f s against %.3f s)%s\n", run / bare,
              runCpu / bareCpu, runCpu, bareCpu, differ ? " (replayed statuses differ!)" : "");
  char bareText[64];
  std::snprintf(bareText, sizeof bareText, "bare record calls %.0f /s (%.2fx)", kTxns / bare,
                run / bare);
  orv::bench::figure("posting", "posting run", kTxns / run, "transactions/s", bareText);
  return differ ? 1 : 0;
}
