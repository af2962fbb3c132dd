# Two entry points: `make test` builds the sanitizer tree and runs every test, then the
# ThreadSanitizer tree and its threaded tests, then the runs of the program under address-space
# limits in the release tree (no sanitizer fits under them); `make run` builds the host program and
# the modules in the release tree (no tests, no benchmarks) and thickens the examples into
# build/out. Both install missing Debian packages first (as root, or through sudo).
# The build directories can be moved, e.g. `make test TEST_DIR=build/mine`.

PACKAGES := cmake ninja-build g++ clang libtbb-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)
RELEASE_DIR ?= build/release
TEST_DIR ?= build/test
OUT_DIR ?= build/out
FUZZ_DIR ?= build/fuzz
TSAN_DIR ?= build/tsan
COVERAGE_DIR ?= build/coverage
# The tests that run under ThreadSanitizer, by target and by ctest label.
TSAN_TARGETS := conversion_tests driver_tests engine_tests mesh_tests reliability_tests zhost_tests
TSAN_LABELS := conversion|driver|engine|mesh|reliability|zhost

.PHONY: run test test-tsan test-memorylimit deps configure-release build-release build-test build-tsan bench fuzz fuzz-run coverage clean

# Installs the packages that dpkg does not list as installed; no network call when none is missing.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# The release tree builds only what a target runs: `run` the host program, the modules and their
# resources (zoradero_programs); `bench` those and the benchmarks (zoradero_benchmarks).
configure-release: deps
	cmake --preset release -B $(RELEASE_DIR)

build-release: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target zoradero_programs

build-test: deps
	cmake --preset test -B $(TEST_DIR)
	cmake --build $(TEST_DIR) -j $(JOBS)

build-tsan: deps
	cmake --preset tsan -B $(TSAN_DIR)
	cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TARGETS)

test: build-test
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-tsan
	$(MAKE) --no-print-directory test-memorylimit

test-tsan: build-tsan
	ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) -L '$(TSAN_LABELS)'

# zhost under address-space limits: a sanitizer's reserved address space does not fit under them,
# so these runs drive the release tree's program (built with the modules, as `make run` builds it).
test-memorylimit: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target zoradero_programs e2e_memorylimit_tests
	ctest --test-dir $(RELEASE_DIR) --output-on-failure -L memorylimit

# Thickens every example into $(OUT_DIR) and prints each run's summary, then drags the modeling
# tool over one example. When the build cannot thicken (zhost prints why), it describes the
# examples instead and says so.
run: build-release
	@mkdir -p $(OUT_DIR)
	@for f in examples/*.obj; do \
	  $(RELEASE_DIR)/zhost/zhost thicken "$$f" "$(OUT_DIR)/$$(basename "$$f")" || { \
	    echo "thickening is not possible with this build: describing the examples instead"; \
	    for g in examples/*.obj; do $(RELEASE_DIR)/zhost/zhost info "$$g" || exit 1; done; \
	    exit 0; }; \
	done; \
	echo "a scripted drag of the modeling tool: five mouse steps, 2 units a pixel"; \
	$(RELEASE_DIR)/zhost/zhost drag examples/sheet.obj "$(OUT_DIR)/sheet-drag.obj" --steps 3,3,3,3,-2 --scale 2

bench: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target zoradero_programs zoradero_benchmarks
	@for b in $(RELEASE_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true
	@sh bench/zhost_thicken.sh $(RELEASE_DIR)
	@sh bench/zhost_drag.sh $(RELEASE_DIR)
	@sh bench/zhost_ngon.sh $(RELEASE_DIR)
	@sh bench/zhost_groups.sh $(RELEASE_DIR)

fuzz: deps
	cmake --preset fuzz -B $(FUZZ_DIR)
	cmake --build $(FUZZ_DIR) -j $(JOBS)

# Runs every fuzz target (or those TARGETS names, e.g. TARGETS=documentfile) for SECONDS seconds in
# turn. Each target first replays its regression inputs, fuzz/regressions/<target>/, and the run
# stops when one of them fails. It then fuzzes its corpus under $(FUZZ_DIR)/corpus, which grows from
# run to run, or with FRESH=1 an emptied $(FUZZ_DIR)/corpus-fresh: from its seeds alone (OBJ targets
# are seeded with the examples, the malformed meshes and the exported-style meshes of
# fuzz/seeds/objthicken, each behind a switch byte of 0;
# documentfile seeds an empty corpus itself). The first finding stops the run, its input saved under
# $(FUZZ_DIR)/findings; once fixed, that input is kept as fuzz/regressions/<target>/<plain name>.
# FUZZ_FLAGS adds libFuzzer options, e.g. FUZZ_FLAGS='-jobs=2 -workers=2'.
SECONDS ?= 60
FUZZ_FLAGS ?=
FRESH ?=
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/*.cpp)))
TARGETS ?= $(FUZZ_TARGETS)
FUZZ_CORPUS := $(FUZZ_DIR)/corpus$(if $(FRESH),-fresh)
fuzz-run: fuzz
	@mkdir -p $(FUZZ_DIR)/findings
	@for t in $(TARGETS); do \
	  fuzzer=$(FUZZ_DIR)/fuzz/fuzz_$$t; \
	  [ -x "$$fuzzer" ] || { echo "no fuzz target $$t (targets: $(FUZZ_TARGETS))"; exit 2; }; \
	  regressions=$$(find fuzz/regressions/$$t -type f 2>/dev/null | sort); \
	  if [ -n "$$regressions" ]; then \
	    log=$(FUZZ_DIR)/findings/$$t-regressions.log; \
	    $$fuzzer $$regressions > $$log 2>&1 || { cat $$log; echo "$$t: a regression input fails again"; exit 1; }; \
	    echo "$$t: $$(echo "$$regressions" | wc -l) regression inputs pass"; \
	  fi; \
	  corpus=$(FUZZ_CORPUS)/$$t; $(if $(FRESH),rm -rf $$corpus;) mkdir -p $$corpus; \
	  if [ "$$t" = objthicken ]; then \
	    for f in examples/*.obj tests/data/malformed/*.obj fuzz/seeds/objthicken/*.obj; do \
	      [ -f "$$f" ] && { printf '\0'; cat "$$f"; } > "$$corpus/seed-$$(basename "$$f")"; \
	    done; \
	  fi; \
	  echo "fuzzing $$t for $(SECONDS) s on $$corpus"; \
	  $$fuzzer $$corpus -max_total_time=$(SECONDS) -timeout=30 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/findings/$$t- $(FUZZ_FLAGS) || \
	    { echo "$$t: finding saved under $(FUZZ_DIR)/findings; once fixed, keep it in fuzz/regressions/$$t/"; exit 1; }; \
	done

# Builds the coverage tree, runs every test on it and prints the line coverage of source/ per folder
# (then the whole), from the counts of this run only. gcovr, which reads the counts, is installed
# here only: no other target needs it. A failed test still prints the figures, then fails the target.
coverage: deps
	@dpkg-query -W -f='$${Status}' gcovr 2>/dev/null | grep -q "install ok installed" || { \
	  echo "installing: gcovr"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq gcovr; }
	cmake --preset coverage -B $(COVERAGE_DIR)
	cmake --build $(COVERAGE_DIR) -j $(JOBS)
	find $(COVERAGE_DIR) -name '*.gcda' -delete
	@ctest --test-dir $(COVERAGE_DIR) --output-on-failure -j $(JOBS); status=$$?; \
	gcovr -r . --object-directory $(COVERAGE_DIR) --filter 'source/' --gcov-ignore-parse-errors --csv | \
	  awk -F, 'NR > 1 { n = split($$1, part, "/"); folder = part[1]; \
	                    for (i = 2; i < n; i++) folder = folder "/" part[i]; \
	                    lines[folder] += $$2; run[folder] += $$3; all += $$2; allrun += $$3 } \
	           END { printf "%-16s %8s %8s %7s\n", "line coverage", "lines", "run", "cover"; \
	                 for (f in lines) printf "%-16s %8d %8d %6.1f%%\n", f, lines[f], run[f], 100 * run[f] / lines[f] | "sort"; \
	                 close("sort"); \
	                 printf "%-16s %8d %8d %6.1f%%\n", "source (all)", all, allrun, 100 * allrun / all }'; \
	exit $$status

clean:
	rm -rf build
