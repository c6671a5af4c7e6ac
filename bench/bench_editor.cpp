// The editor's cost per key as the user feels it: bytes sent to the terminal and CPU time for
// a character typed on the canvas and for a full redraw, and the wall time of a trip from the
// editor to an overlay program and back.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor-shared/vxcolor.h"
#include "editor-shared/vxwin.h"
#include "editor/vxcanvas.h"
#include "editor-shared/vxform.h"
#include "editor/vxmenu.h"
#include "runtime/display.h"
#include "runtime/screen.h"
#include "runtime/terminal.h"

extern char** environ;

namespace orv {
namespace {

// The terminal display writing into a pipe, so what it sends can be counted.
struct PipeOut {
  int in[2], out[2];
  std::unique_ptr<Display> term;
  long long bytes = 0;
  PipeOut() {
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    term = makeTerminalDisplay(in[0], out[1], "xterm-256color");
  }
  ~PipeOut() {
    term.reset();
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
  }
  long long drain() {
    char buf[65536];
    long long n = 0;
    for (ssize_t k; (k = read(out[0], buf, sizeof buf)) > 0;) n += k;
    return n;
  }
};

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Stop {};

// Keys for the edit loop: a batch of typed characters, each measured from its key read to the
// flush before the next read (bytes sent and CPU time).
class TypingDisplay : public Display {
 public:
  explicit TypingDisplay(PipeOut& p) : p_(p) {}
  void flush(const ScreenState& s) override {
    p_.term->flush(s);
    long long n = p_.drain();
    if (measuring_) bytes += n;
  }
  std::optional<std::string> readKey(bool) override {
    if (measuring_) cpu += cpuSeconds() - cpuStart_;
    measuring_ = false;
    if (budget == 0) throw Stop{};
    --budget;
    measuring_ = true;
    cpuStart_ = cpuSeconds();
    return std::string("a");
  }
  void beep() override {}
  int budget = 0;
  long long bytes = 0;
  double cpu = 0;

 private:
  PipeOut& p_;
  bool measuring_ = false;
  double cpuStart_ = 0;
};

VxState firstScreenForm() {
  VxState S;
  S.RESWIN = 1, S.INSMODE = -1, S.ANCHOR = -1, S.FORMNAME = "Untitled", S.PAGE = 1;
  DEFGEOM(S);
  CLEARFORM(S);
  S.CURWIN = 1;
  return S;
}

void BM_TypedCharacter(benchmark::State& state) {
  constexpr int kBatch = 40;  // stays inside the 60-column view: no scrolling
  PipeOut pipe;
  MENUINIT();
  CLRSTD();
  VxState S = firstScreenForm();
  auto d = std::make_unique<TypingDisplay>(pipe);
  TypingDisplay* typing = d.get();
  setDisplay(std::move(d));
  long long keys = 0;
  for (auto _ : state) {
    S.HPOS[1] = 0, S.HPOS[2] = 1;
    double cpu0 = typing->cpu;
    typing->budget = kBatch;
    try {
      EDITWIN(S);
    } catch (const Stop&) {
    }
    keys += kBatch;
    state.SetIterationTime((typing->cpu - cpu0) / kBatch);
  }
  state.counters["bytes"] = static_cast<double>(typing->bytes) / static_cast<double>(keys);
  setDisplay(nullptr);
}
BENCHMARK(BM_TypedCharacter)->UseManualTime()->Unit(benchmark::kMicrosecond);


// The whole screen drawn and sent, from a blank terminal.
void BM_FullRedraw(benchmark::State& state) {
  PipeOut pipe;
  MENUINIT();
  CLRSTD();
  VxState S = firstScreenForm();
  WINSTATE(S);
  long long bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SCRREST(std::string(4000, '\0'));
    pipe.term->flush(screen());
    pipe.drain();
    state.ResumeTiming();
    FULLREDRAW(S);
    pipe.term->flush(screen());
    bytes += pipe.drain();
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullRedraw);

// One run of vxedit with a key script; returns the wall time in seconds.
double runEditor(const std::string& bin, const std::string& config, const std::string& script) {
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("ORV_")) envs.emplace_back(*e);
  envs.push_back("ORV_CONFIG=" + config);
  envs.push_back("ORV_TERM=headless");
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = bin + "/vxedit";
  char* argv[] = {path.data(), nullptr};
  int in[2];
  if (pipe(in) != 0) std::abort();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_addclose(&fa, in[1]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, envp.data()) != 0) std::abort();
  posix_spawn_file_actions_destroy(&fa);
  close(in[0]);
  if (write(in[1], script.data(), script.size()) != static_cast<ssize_t>(script.size())) std::abort();
  close(in[1]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Editor to a trivial overlay (Layout / Lines) and back, on the demo installation: the time of ten trips less that of a
// run without any, per trip.
void BM_OverlayRoundTrip(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
  fs::path dir = fs::temp_directory_path() / ("bench_editor." + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(self / "vxedit", dir / "vxedit", fs::copy_options::overwrite_existing);
  fs::copy_file(self.parent_path() / "tests" / "vxovl_standin", dir / "vxovl2",
                fs::copy_options::overwrite_existing);
  std::string demo = (dir / "demo").string();
  if (std::system((self.string() + "/orvsetup demo " + demo + " > /dev/null").c_str()) != 0) {
    state.SkipWithError("orvsetup demo failed");
    return;
  }
  std::string config = demo + "/orvane.toml";
  std::string trips;
  for (int i = 0; i < 10; ++i) trips += "{A-l}{Enter}";
  for (auto _ : state) {
    double none = runEditor(dir.string(), config, "");
    double ten = runEditor(dir.string(), config, trips);
    state.SetIterationTime(std::max(0.0, (ten - none) / 10));
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_OverlayRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)
    ->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
