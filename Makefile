# Quick start:  make run   (build the release program and start it)
#               make test  (build both programs and run every test)
JOBS ?= $(shell nproc)
BUILD_DEPS = cmake g++ g++-multilib googletest libgtest-dev
TEST_DEPS = xboard xvfb fairymax pgn-extract clang-format
# The annotation output's readers: an HTML parser, a browser and pdflatex
# with the TeX packages the LaTeX head names.
TEST_DEPS += python3 chromium texlive-latex-base texlive-latex-recommended texlive-fonts-recommended \
  texlive-latex-extra
BENCH_DEPS = libbenchmark-dev
TSAN_DEPS = libtsan2

.PHONY: run test deps test-deps build build-i386 build-asan build-tsan test-x64 test-i386 test-asan test-tsan test-long bench clean

deps:
	@scripts/install-deps.sh $(BUILD_DEPS)

# The interface, the virtual X server and the peers that the tests run.
test-deps: deps
	@scripts/install-deps.sh $(TEST_DEPS)

build/release/Makefile: CMakeLists.txt | deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release

build/i386/Makefile: CMakeLists.txt | deps
	cmake -S . -B build/i386 -DCMAKE_BUILD_TYPE=Release -DZABREL_I386=ON

build/asan/Makefile: CMakeLists.txt | deps
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DZABREL_SANITIZE=ON

build/tsan/Makefile: CMakeLists.txt | deps
	@scripts/install-deps.sh $(TSAN_DEPS)
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DZABREL_TSAN=ON

build: deps build/release/Makefile
	cmake --build build/release -j $(JOBS)

build-i386: deps build/i386/Makefile
	cmake --build build/i386 -j $(JOBS)

build-asan: deps build/asan/Makefile
	cmake --build build/asan -j $(JOBS) --target unit_tests engine_alone book_epd_alone eval_alone

build-tsan: deps build/tsan/Makefile
	cmake --build build/tsan -j $(JOBS) --target unit_tests

run: deps build/release/Makefile
	cmake --build build/release -j $(JOBS) --target zabrel
	build/release/zabrel

test-x64: test-deps build
	cd build/release && ctest --output-on-failure -j $(JOBS) -LE long

test-i386: test-deps build-i386
	cd build/i386 && ctest --output-on-failure -j $(JOBS) -LE long

test-asan: build-asan
	cd build/asan && ctest --output-on-failure -j $(JOBS) -L unit -LE long

# ThreadSanitizer: the searches with and without helper threads
# (suppressions in tests/tsan.supp).
test-tsan: build-tsan
	cd build/tsan && ctest --output-on-failure -j $(JOBS) -L tsan

test: test-x64 test-i386 test-asan test-tsan

# Deep perft and other long runs, kept out of the default suite.
test-long: test-deps build
	cd build/release && ctest --output-on-failure -j $(JOBS) -L long

# Speed: the Google Benchmark programs (x86-64 only), built in build/bench.
bench: deps
	@scripts/install-deps.sh $(BENCH_DEPS)
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DZABREL_BENCHMARKS=ON
	cmake --build build/bench -j $(JOBS) --target perft_bench eval_bench tablebase_bench
	build/bench/tests/bench/perft_bench
	build/bench/tests/bench/eval_bench
	build/bench/tests/bench/tablebase_bench

clean:
	rm -rf build
