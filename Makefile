# Two entry points: `make test` builds the sanitizer tree and runs every test, then the
# ThreadSanitizer tree and its conversion and driver tests; `make run` builds the host program and
# the modules in the release tree (no tests, no benchmarks) and thickens the examples into
# build/out. Both install missing Debian packages first (as root, or through sudo).
# The build directories can be moved, e.g. `make test TEST_DIR=build/mine`.

PACKAGES := cmake ninja-build g++ clang libtbb-dev libgtest-dev libgmock-dev libbenchmark-dev libtinyobjloader-dev libcli11-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)
RELEASE_DIR ?= build/release
TEST_DIR ?= build/test
OUT_DIR ?= build/out
FUZZ_DIR ?= build/fuzz
TSAN_DIR ?= build/tsan
# The tests that run under ThreadSanitizer, by target and by ctest label.
TSAN_TARGETS := conversion_tests driver_tests engine_tests mesh_tests reliability_tests
TSAN_LABELS := conversion|driver|engine|mesh|reliability

.PHONY: run test test-tsan deps configure-release build-release build-test build-tsan bench fuzz fuzz-run clean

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

test-tsan: build-tsan
	ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) -L '$(TSAN_LABELS)'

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

fuzz: deps
	cmake --preset fuzz -B $(FUZZ_DIR)
	cmake --build $(FUZZ_DIR) -j $(JOBS)

# Runs every fuzz target for SECONDS seconds in turn on its corpus under $(FUZZ_DIR)/corpus (OBJ
# targets are seeded with the examples and the malformed meshes, each behind a switch byte of 0);
# the first finding stops the run, its input saved under $(FUZZ_DIR)/findings. FUZZ_FLAGS adds
# libFuzzer options, e.g. FUZZ_FLAGS='-jobs=2 -workers=2'.
SECONDS ?= 60
FUZZ_FLAGS ?=
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/*.cpp)))
fuzz-run: fuzz
	@mkdir -p $(FUZZ_DIR)/findings
	@for t in $(FUZZ_TARGETS); do \
	  corpus=$(FUZZ_DIR)/corpus/$$t; mkdir -p $$corpus; \
	  if [ "$$t" = objthicken ]; then \
	    for f in examples/*.obj tests/data/malformed/*.obj; do \
	      [ -f "$$f" ] && { printf '\0'; cat "$$f"; } > "$$corpus/seed-$$(basename "$$f")"; \
	    done; \
	  fi; \
	  echo "fuzzing $$t for $(SECONDS) s"; \
	  $(FUZZ_DIR)/fuzz/fuzz_$$t $$corpus -max_total_time=$(SECONDS) -timeout=30 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/findings/$$t- $(FUZZ_FLAGS) || exit 1; \
	done

clean:
	rm -rf build
