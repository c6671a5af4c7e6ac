// Calls per second of the number formatting that every report line and dialog goes through.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/number_mask.h"
#include "base/number_text.h"

namespace {

// The values mix zero, fractions below one, negatives and up to nine integer digits, as many as
// the money mask has places for.
const std::vector<double> kValues = {0,         0.5,   -0.001,     2.675,   1234.5,
                                     -1234.567, 99999, 123456.789, 1.0 / 3, -987654321.25};

void BM_D2S(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orv::D2S(kValues[i++ % kValues.size()]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_D2S);

void BM_FMTNUM(benchmark::State& state, const char* mask) {
  // The string is built before the timed loop, so that only FMTNUM and the pick of a value are
  // measured.
  const std::string m = mask;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orv::FMTNUM(kValues[i++ % kValues.size()], m));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_FMTNUM, money, "-###,###,###.##");
BENCHMARK_CAPTURE(BM_FMTNUM, count, "###,###");

}  // namespace

BENCHMARK_MAIN();
