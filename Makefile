# Two entry points: `make run` builds the release tree and runs the host program on a
# bundled example; `make test` builds the sanitizer tree and runs every test.
# Both install missing Debian packages first (as root, or through sudo).

PACKAGES := cmake ninja-build g++ clang libtbb-dev libgtest-dev libgmock-dev libbenchmark-dev \
            libtinyobjloader-dev libcli11-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)

.PHONY: run test deps build-release build-test bench fuzz clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

test: build-test
	ctest --preset test

run: build-release
	@if [ -x build/release/host/zhost ]; then \
	  build/release/host/zhost --module build/release/source/zoradero.so examples/open_box.obj --offset 0.2 -o build/release/open_box_thick.obj; \
	else \
	  echo "built; the host program does not exist yet, so nothing runs"; \
	fi

bench: build-release
	@for b in build/release/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

clean:
	rm -rf build
