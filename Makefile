# The two commands a user needs: `make demo` and `make test`.
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
# Seconds each fuzz target runs: FUZZ_SECONDS for `make fuzz`, CI_FUZZ_SECONDS within `make test`.
FUZZ_SECONDS ?= 60
CI_FUZZ_SECONDS ?= 3
JOBS       ?= $(shell nproc)
DEMO       ?= demo

.PHONY: all setup build build-asan build-fuzz test fuzz demo format clean bench

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_WERROR=ON

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD_ASAN)/CMakeCache.txt:
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DORV_WERROR=ON -DORV_SANITIZE=ON

build-asan: setup $(BUILD_ASAN)/CMakeCache.txt
	cmake --build $(BUILD_ASAN) -j $(JOBS)

# The fuzz targets are built with clang apart from the g++ builds.
$(BUILD_FUZZ)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON

build-fuzz: setup $(BUILD_FUZZ)/CMakeCache.txt
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz

fuzz: build-fuzz
	tests/fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

test: build build-asan build-fuzz
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -LE nosan
	tests/fuzz/run.sh $(BUILD_FUZZ) $(CI_FUZZ_SECONDS)

# Every benchmark, then one table of all their figures (bench/table.sh): the Google Benchmark
# programs write theirs as JSON (BENCHMARK_OUT), the others through bench/figures.h.
bench: build
	@rm -f $(BUILD)/bench-figures.tsv $(BUILD)/bench_*.json
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; \
	  BENCHMARK_OUT=$(BUILD)/$${b##*/}.json BENCHMARK_OUT_FORMAT=json \
	  ORV_BENCH_FIGURES=$(BUILD)/bench-figures.tsv $$b || exit 1; done
	@bench/table.sh $(BUILD)/bench-figures.tsv $(BUILD)/bench_*.json

demo: build
	@test -d $(DEMO) || $(BUILD)/bin/orvsetup demo $(DEMO)
	cd $(DEMO) && ORV_CONFIG=$(CURDIR)/$(DEMO)/orvane.toml $(CURDIR)/$(BUILD)/bin/orvmenu

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
