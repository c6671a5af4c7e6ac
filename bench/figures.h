// Every benchmark's figures in one table: each benchmark adds the figures it prints to the file
// that ORV_BENCH_FIGURES names (`make bench` sets it), and bench/table.sh prints that file as
// one table. Without the variable nothing is written.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orv::bench {

// One row: what was measured, its value and unit, and the baseline it is compared with.
inline void figure(const char* bench, const std::string& what, double value, const char* unit,
                   const std::string& baseline = "") {
  const char* path = std::getenv("ORV_BENCH_FIGURES");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\t%s\t%.6g\t%s\t%s\n", bench, what.c_str(), value, unit, baseline.c_str());
    std::fclose(f);
  }
}

}  // namespace orv::bench
