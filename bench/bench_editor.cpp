// The editor's cost per key as the user feels it: bytes sent to the terminal and CPU time for
// a character typed on the canvas and for a full redraw, the wall time of a trip from the
// editor to an overlay program and back against the same function run in the editor's own
// process, an undo against the full redraw it ends with, and the memory 100 steps of history
// take on a form filled to its limits.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/pad.h"
#include "bench/headless_run.h"
#include "editor-shared/canvas_windows.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/form.h"
#include "editor-shared/function_codes.h"
#include "editor/canvas_loop.h"
#include "editor/menu_bar.h"
#include "editor/undo.h"
#include "editor/window_editor.h"
#include "forms/element.h"
#include "overlay2/vxovl2.h"
#include "runtime/display.h"
#include "runtime/headless.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "runtime/terminal.h"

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

// A form at its limits: all 66 page lines full of text, 50 anchored elements in each window,
// 250 fields, 10 combined fields and 10 formulas in each group, 128 tags.
VxState fullForm() {
  VxState S = firstScreenForm();
  S.HDRLINES = 20, S.ITEMLINES = 6, S.FTRLINES = 40, S.PAGELINES = 66;
  WINTITLES(S);
  WINLAYOUT(S);
  for (int w = 1; w <= kWindows; ++w) {
    for (int L = 1; L <= S.WINLEN[w]; ++L) {
      std::string& t = S.TEXT(w, L + 1);
      for (size_t c = 0; c < t.size(); ++c) t[c] = static_cast<char>('A' + (L * 7 + c) % 26);
    }
    for (int n = 1; n <= kMaxElem; ++n) {
      Elem e;
      e.line = 1 + (n - 1) % S.WINLEN[w], e.col = 1 + 20 * ((n - 1) / S.WINLEN[w] % 7);
      e.printLen = 15, e.name = "FIELD" + std::to_string(n), e.format = "-###,###,###.##";
      S.ELEM(w, n) = elemRecord(e);
    }
    S.ELEMCNT[w] = kMaxElem;
  }
  for (int g = 1; g <= kGroups; ++g) {
    for (int n = 1; n <= kMaxFields; ++n)
      S.WGFLD(g, n) = "FIELD NAME " + std::to_string(n), S.WGDESC(g, n) = std::string(14, '\1');
    S.WGNFLD[g] = kMaxFields;
    for (int n = 1; n <= kMaxCombined; ++n) {
      S.CF(g, n) = "COMBINED " + std::to_string(n), S.CF(g + 2, n) = std::string(300, '\2');
      S.FORMULA(g, n) = "FORMULA " + std::to_string(n);
      S.FORMULA(g + 2, n) = std::string(4, '\0') + std::string(100, '[');
    }
    S.CFCOUNT[g] = S.FORMCNT[g] = kMaxCombined;
  }
  for (int t = 1; t <= kMaxTags; ++t) S.TAGLIST[t] = "Paragraph Tag " + std::to_string(t);
  S.DIRTY = 0;
  HISTRESET(S);
  return S;
}

size_t heapInUse() {
  return mallinfo2().uordblks;
}

// 100 steps on the full form, each the worst the canvas has: F8 on the first line of the
// 40-line footer, which moves every line below it and every anchored element (here the deleted
// line comes back at the bottom, so that each step moves all of them). Counters: the
// heap the history holds, its part of the state image, and the baseline of keeping a copy of
// the form members per step instead.
void BM_HistoryMemory(benchmark::State& state) {
  setDisplay(HeadlessDisplay::fromScript(""));
  for (auto _ : state) {
    VxState S = fullForm();
    S.UNDO = {};
    const size_t heap0 = heapInUse();
    HISTRESET(S);
    for (int step = 0; step < 100; ++step) {
      S.WPOS(3, 1) = 0, S.WPOS(3, 2) = 1, S.HPOS[1] = 0, S.HPOS[2] = 1;
      const std::string first = S.TEXT(3, 2);
      WEDIT(S, 3, xkey(scan::F8));
      S.TEXT(3, S.WINLEN[3] + 1) = first;        // the page stays full: every line moves each time
      for (int n = 1; n <= S.ELEMCNT[3]; ++n) {  // and every element with it
        std::string& e = S.ELEM(3, n);
        setElemPos(e, elemLine(e) == 1 ? S.WINLEN[3] : elemLine(e) - 1, elemCol(e));
      }
      HISTCOMMIT(S, "line deleted", {3, 1, 1}, {3, 1, 1});
    }
    const size_t heap1 = heapInUse();
    state.counters["history_bytes"] = static_cast<double>(heap1 - heap0);
    state.counters["image_bytes"] = static_cast<double>(saveHistory(S.UNDO).size());
    state.counters["steps"] = static_cast<double>(S.UNDO.undo.size());
    std::vector<std::vector<std::string>> copies;
    const size_t heap2 = heapInUse();
    for (int step = 0; step < 100; ++step) copies.push_back(FORMSLOTS(S));
    state.counters["copies_bytes"] = static_cast<double>(heapInUse() - heap2);
  }
  setDisplay(nullptr);
}
BENCHMARK(BM_HistoryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Undo and redo of a typing step on the full form, each drawn with its full redraw and sent,
// against the honest baseline: the same line changed by hand and the same full redraw sent.
void undoOrRedraw(benchmark::State& state, bool undo) {
  PipeOut pipe;
  MENUINIT();
  CLRSTD();
  VxState S = fullForm();
  WINSTATE(S);
  const std::string typed = PADR("Typed over", S.MAXCOL), old = S.TEXT(1, 3);
  S.TEXT(1, 3) = typed;
  HISTCOMMIT(S, "typing", {1, 2, 1}, {1, 2, 11});
  FULLREDRAW(S);
  pipe.term->flush(screen());
  pipe.drain();
  long long bytes = 0;
  bool back = true;
  for (auto _ : state) {
    if (undo) {
      auto m = back ? HISTUNDO(S) : HISTREDO(S);
      CURSORTO(S, m->at.w, m->at.line, m->at.col);
    } else {
      S.TEXT(1, 3) = back ? old : typed;
    }
    back = !back;
    FULLREDRAW(S);
    pipe.term->flush(screen());
    bytes += pipe.drain();
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
void BM_UndoDrawn(benchmark::State& state) {
  undoOrRedraw(state, true);
}
void BM_RedrawOfTheSameChange(benchmark::State& state) {
  undoOrRedraw(state, false);
}
BENCHMARK(BM_UndoDrawn);
BENCHMARK(BM_RedrawOfTheSameChange);

// One run of vxedit from bin with a key script, its screens dumped to dump (none when empty);
// returns the wall time in seconds.
double runEditor(const std::string& bin, const std::string& config, const std::string& script,
                 const std::string& dump = {}) {
  return bench::runHeadless(bin + "/vxedit", config, script, dump).seconds;
}

// Layout / Lines ..., and the dialog left with Cancel changes: the form comes back unchanged,
// so that every trip does the same work.
const std::string kLinesTrip = "{A-l}{Enter}{Esc}{Down}{Enter}";
constexpr int kTrips = 10;

// The demo installation in a directory of its own, removed at the end.
struct Demo {
  std::filesystem::path dir, bin;
  std::string config;
  bool ok = false;
  Demo() {
    namespace fs = std::filesystem;
    bin = fs::read_symlink("/proc/self/exe").parent_path();
    dir = fs::temp_directory_path() / ("bench_editor." + std::to_string(getpid()));
    fs::create_directories(dir);
    config = (dir / "demo" / "orvane.toml").string();
    ok = std::system((bin.string() + "/orvsetup demo " + (dir / "demo").string() + " > /dev/null")
                         .c_str()) == 0;
  }
  ~Demo() { std::filesystem::remove_all(dir); }
  // One trip with a screen dumped in the dialog and one back in the editor: the real overlay
  // program ran its dialog and the editor came back.
  bool tripShowsDialogAndEditor() const {
    const std::string dump = (dir / "dump").string();
    runEditor(bin.string(), config, "{A-l}{Enter}{dump}{Esc}{Down}{Enter}{dump}", dump);
    std::ifstream in(dump);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t second = text.find("--- screen 2");
    return second != std::string::npos &&
           text.substr(0, second).find("Report Layout: Lines") != std::string::npos &&
           text.substr(second).find("Untitled, page 1") != std::string::npos;
  }
};

// Editor to the overlay program and back, as the user has it: the editor saves the block and
// starts the real vxovl2, which starts its run time, shows the Lines dialog, takes the keys
// that leave it and starts the editor again, which redraws the form. The time of ten trips
// less that of a run without any, per trip.
void BM_OverlayRoundTrip(benchmark::State& state) {
  Demo demo;
  if (!demo.ok || !demo.tripShowsDialogAndEditor()) {
    state.SkipWithError("no round trip through vxovl2 on the demo installation");
    return;
  }
  std::string trips;
  for (int i = 0; i < kTrips; ++i) trips += kLinesTrip;
  for (auto _ : state) {
    double none = runEditor(demo.bin.string(), demo.config, "");
    double ten = runEditor(demo.bin.string(), demo.config, trips);
    state.SetIterationTime(std::max(0.0, (ten - none) / kTrips));
  }
}
BENCHMARK(BM_OverlayRoundTrip)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The baseline: the same trips with the overlay's function called in the editor's own process,
// the same menu, dialog, keys and redraw on return, without the block image and the two
// program starts.
void BM_OverlayFunctionInProcess(benchmark::State& state) {
  MENUINIT();
  CLRSTD();
  VxState S = firstScreenForm();
  std::string trips;
  for (int i = 0; i < kTrips; ++i) trips += kLinesTrip;
  for (auto _ : state) {
    setDisplay(HeadlessDisplay::fromScript(trips));
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kTrips; ++i) {
      const OverlayFunc func = EDITWIN(S).overlay();
      if (func != OverlayFunc::Lines) {
        state.SkipWithError("the menu did not lead to the Lines dialog");
        return;
      }
      S.FUNC = funcValue(func);
      OVL2FUNC(S);
    }
    FULLREDRAW(S);  // the return of the last trip
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(t / kTrips);
  }
  setDisplay(nullptr);
}
BENCHMARK(BM_OverlayFunctionInProcess)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
