# The two commands a user needs: `make demo` and `make test`.
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
# Seconds each fuzz target runs: FUZZ_SECONDS for `make fuzz`, CI_FUZZ_SECONDS within `make test`.
FUZZ_SECONDS ?= 60
CI_FUZZ_SECONDS ?= 3
JOBS       ?= $(shell nproc)
DEMO       ?= demo
# `make install` puts the programs in PREFIX/bin (and DESTDIR in front of it, for packaging).
PREFIX     ?= /usr/local

.PHONY: all setup setup-test build build-asan build-fuzz test soak fuzz demo install uninstall package format clean bench

all: build

# The packages of building and running; setup-test adds the tools of the tests.
setup:
	@bash scripts/setup.sh

setup-test:
	@bash scripts/setup.sh test

# The builds are the presets of CMakePresets.json (cmake --preset NAME does the same).
$(BUILD)/CMakeCache.txt:
	cmake --preset default -B $(BUILD)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD_ASAN)/CMakeCache.txt:
	cmake --preset asan -B $(BUILD_ASAN)

build-asan: setup $(BUILD_ASAN)/CMakeCache.txt
	cmake --build $(BUILD_ASAN) -j $(JOBS)

# The fuzz targets are built with clang apart from the g++ builds.
$(BUILD_FUZZ)/CMakeCache.txt:
	cmake --preset fuzz -B $(BUILD_FUZZ)

build-fuzz: setup $(BUILD_FUZZ)/CMakeCache.txt
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz

fuzz: build-fuzz
	tests/fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

# The test tools come first; a build configured without them is configured again to find them.
test: setup-test
	for b in $(BUILD) $(BUILD_ASAN); do test ! -f $$b/CMakeCache.txt || cmake $$b >/dev/null; done
	$(MAKE) build build-asan build-fuzz
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -LE nosan
	tests/fuzz/run.sh $(BUILD_FUZZ) $(CI_FUZZ_SECONDS)

# The kill campaign of the posting with many more trials than `make test` runs (SOAK_TRIALS for
# each backend): kills at random moments, at the prompts and in recap writes, power cuts.
SOAK_TRIALS ?= 300
soak: setup-test
	@test ! -f $(BUILD)/CMakeCache.txt || cmake $(BUILD) >/dev/null
	@$(MAKE) build
	cd $(BUILD) && ORV_TRIALS=$(SOAK_TRIALS) ctest --output-on-failure --timeout 3600 -R 'PostCrash|recman_pg'

# Every benchmark, then one table of all their figures (bench/table.sh): the Google Benchmark
# programs write theirs as JSON (BENCHMARK_OUT), the others through bench/figures.h.
bench: setup-test
	@test ! -f $(BUILD)/CMakeCache.txt || cmake $(BUILD) >/dev/null
	@$(MAKE) build
	@rm -f $(BUILD)/bench-figures.tsv $(BUILD)/bench_*.json
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; \
	  BENCHMARK_OUT=$(BUILD)/$${b##*/}.json BENCHMARK_OUT_FORMAT=json \
	  ORV_BENCH_FIGURES=$(BUILD)/bench-figures.tsv $$b || exit 1; done
	@bench/table.sh $(BUILD)/bench-figures.tsv $(BUILD)/bench_*.json

# A mutation run over the posting's arithmetic (scripts/mutate.sh): says which mutants the tests
# let through. Not part of `make test`; it takes some minutes.
mutate: setup
	@bash scripts/mutate.sh

demo: build
	@test -d $(DEMO) || $(BUILD)/bin/orvsetup demo $(DEMO)
	cd $(DEMO) && ORV_CONFIG=$(CURDIR)/$(DEMO)/orvane.toml $(CURDIR)/$(BUILD)/bin/orvmenu

# What was installed, with DESTDIR in front, is listed apart from cmake's manifest, which any
# later `cmake --install` (the tests make one) writes over; `make uninstall` removes what every
# `make install` since the last uninstall put there.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)
	awk -v d="$(DESTDIR)" '{print d $$0}' $(BUILD)/install_manifest.txt >>$(BUILD)/installed-files.txt
	sort -u -o $(BUILD)/installed-files.txt $(BUILD)/installed-files.txt

uninstall:
	@bash scripts/uninstall.sh $(BUILD)/installed-files.txt

# A Debian package of what install installs, under /usr: $(BUILD)/orvane_VERSION_ARCH.deb.
package: build
	cd $(BUILD) && cpack -G DEB

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
