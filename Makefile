# Wraps CMake: `make play` builds and starts a local visit in build/demo,
# `make test` builds and runs every test, `make install` installs under
# PREFIX (default /usr/local; DESTDIR honoured), `make package` builds the
# Debian package in build-package, `make fuzz` fuzzes the parsers
# (FUZZ_SECONDS each, default 30) in build-fuzz with clang and libFuzzer,
# `make bench` builds the benchmarks in build-bench and runs them
# (BENCH_IDLE_SECONDS=N shortens the idle visits), `make bare` runs the two
# commands of README.md on a bare Debian laid out with debootstrap. Each goal
# first has ./run install the Debian packages it needs (packages.txt), as root,
# or say which.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build play test test-sanitize install uninstall package bench fuzz bare clean

PACKAGES = ./run --packages

all: build

$(BUILD)/CMakeCache.txt:
	@$(PACKAGES) build
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	@$(PACKAGES) build
	cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/bourse --init $(BUILD)/demo >/dev/null
	cd $(BUILD)/demo && ../bourse LOCAL

# Without GoogleTest the build leaves the tests out and says so in
# tests-left-out.txt; a new configuration finds a GoogleTest installed since.
TESTS_LEFT_OUT = $(BUILD)/tests-left-out.txt

test: build
	@$(PACKAGES) test
	@if [ -f $(TESTS_LEFT_OUT) ]; then cmake -S . -B $(BUILD) >/dev/null; fi
	@if [ -f $(TESTS_LEFT_OUT) ]; then cat $(TESTS_LEFT_OUT) >&2; exit 1; fi
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DBOURSE_SANITIZE=ON"

# The program knows where its shipped files are installed, so a new PREFIX
# configures the build again before it installs.
install: $(BUILD)/CMakeCache.txt
	@grep -qxF 'CMAKE_INSTALL_PREFIX:PATH=$(PREFIX)' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# Removes what `make install` puts in place under the same PREFIX and DESTDIR;
# the game directories laid out from it stay.
uninstall:
	rm -f "$(DESTDIR)$(PREFIX)/bin/bourse" "$(DESTDIR)$(PREFIX)/share/man/man6/bourse.6"
	for f in data/*; do rm -f "$(DESTDIR)$(PREFIX)/share/bourse/$${f#data/}"; done
	-rmdir "$(DESTDIR)$(PREFIX)/share/bourse"

# Built with the hardening flags of Debian's own packages (dpkg-buildflags).
package:
	@$(PACKAGES) package
	DEB_BUILD_MAINT_OPTIONS=hardening=+all; export DEB_BUILD_MAINT_OPTIONS; \
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack -G DEB
	@ls build-package/*.deb

bench:
	@$(PACKAGES) bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBOURSE_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	cd build-bench && ../bench/run-all

FUZZ_SECONDS ?= 30
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined

fuzz:
	@$(PACKAGES) fuzz
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
	  -DBOURSE_LIBFUZZER=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	tests/fuzz/run-fuzz build-fuzz $(FUZZ_SECONDS)

BARE_SUITES ?= stable noble
bare:
	@$(PACKAGES) bare
	tests/bare/two-commands $(BARE_SUITES)

clean:
	rm -rf $(BUILD) build-sanitize build-bench build-fuzz build-package
