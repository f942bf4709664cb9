# Wraps CMake: `make play` builds and starts a local visit in build/demo,
# `make test` builds and runs every test, `make bench` builds the benchmarks
# in build-bench and runs them (BENCH_IDLE_SECONDS=N shortens the idle visits).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: all build play test test-sanitize bench clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/demo: | build
	mkdir -p $(BUILD)/demo
	cp data/* $(BUILD)/demo/

play: build $(BUILD)/demo
	cd $(BUILD)/demo && ../bourse LOCAL

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DBOURSE_SANITIZE=ON"

bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBOURSE_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	cd build-bench && ../bench/run-all

clean:
	rm -rf $(BUILD) build-sanitize build-bench
