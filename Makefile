# The two commands: `make test` and `make run`; `make asan` tests with sanitizers.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
JOBS ?= $(shell nproc)

.PHONY: all deps configure build program test fuzz tsan run asan clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja

# Once configured, a build reconfigures itself when a CMakeLists.txt changes.
configure: deps $(BUILD)/build.ninja

# Everything: the libraries, the program, the tests and the benchmarks.
build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only QuorlProject, the libraries it links, and the small sender of the
# window manager's messages that the tour closes the window with.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target QuorlProject client_message

test: build fuzz tsan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every file reader runs briefly under libFuzzer (built with clang).
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DVELM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS) --no-tests=ignore

# The libraries and the clients that use them from several threads at once,
# built with ThreadSanitizer; the first race it sees fails the run.
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DVELM_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS)

run: program
	@scripts/run.sh $(BUILD)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DVELM_SANITIZE=ON -DVELM_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
