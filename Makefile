# make demo  - set up, build, and run ddhost against the built-in simulated Quendal
# make test  - set up, build, and run every test
# make build - set up and build only
# make bench - build and run the benchmarks
# make test-asan - build and run every test under the address and undefined-behaviour sanitizers
# make fuzz  - build the fuzz targets with clang and run each for FUZZ_SECONDS (60) from its corpus
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build demo test test-asan fuzz bench clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

demo: build
	./scripts/demo.sh $(BUILD_DIR)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

ASAN_DIR ?= build-asan
test-asan: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Release -DDDHOST_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  DDHOST_SHORT=1 ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

# Each target runs from fuzz/corpus/<target>/ (new inputs it finds are kept
# there) for FUZZ_SECONDS; a crash, leak or hang stops it and leaves the input
# in fuzz/findings/<target>/ to be added to fuzz/regressions/<target>/.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= $(shell sed -n 's/^set(FUZZ_TARGETS \(.*\))$$/\1/p' fuzz/CMakeLists.txt)
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDDHOST_FUZZ=ON -DDDHOST_WEB_PAGE=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all
	./scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: build
	$(BUILD_DIR)/bin/quendal_bench

clean:
	rm -rf $(BUILD_DIR)
