# Wraps CMake: `make play` builds and starts a local visit in build/demo,
# `make test` builds and runs every test, `make fuzz` fuzzes the parsers
# (FUZZ_SECONDS each, default 30) in build-fuzz with clang and libFuzzer,
# `make bench` builds the benchmarks in build-bench and runs them
# (BENCH_IDLE_SECONDS=N shortens the idle visits).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: all build play test test-sanitize bench fuzz clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/demo: | build
	mkdir -p $(BUILD)/demo/bulletins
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

FUZZ_SECONDS ?= 30
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined

fuzz:
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
	  -DBOURSE_LIBFUZZER=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	tests/fuzz/run-fuzz build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-sanitize build-bench build-fuzz
