#!/usr/bin/env bash
# Installs what the build needs, builds Tarvelin with its tests and runs them in one build with
# warnings as errors under AddressSanitizer + UBSan, then the threaded list and parse-pool tests
# under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Every C++ file as .clang-format says; the tree is kept formatted, so this covers any change.
bash scripts/check-format.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarvelin-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Paths inside the checkout are hashed relative to it, so a fresh clone elsewhere reuses the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# Depend mode: a miss costs one compile, not a preprocessor run plus a compile.
export CCACHE_DEPEND="${CCACHE_DEPEND:-true}"
# Qt's own libraries are not instrumented; leaks inside them are not ours to report.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# One build does both jobs: -Werror over every target (program, tests, benchmarks, fuzz
# replayers) and every test under the sanitizers. -O1 without debug information keeps the
# compile time down on a small machine. Its own folder, so it never replaces the program
# `scripts/run.sh` built in build/.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1 \
    -DTARVELIN_WERROR=ON -DTARVELIN_SANITIZE=ON
cmake --build build-test -j "$jobs"
(cd build-test && ctest --output-on-failure -j "$jobs")

# The list model is appended to from worker threads, the parse pool hands pages between threads
# while a scan is paused, stopped or its window closed, and libcurl runs on a thread of its own
# whose callbacks reach the main thread: their tests also run under
# ThreadSanitizer, in programs of their own so this pass compiles only what they need
# (crawl_pool_tests also holds the main queue's tests). Line tables only (-g1): enough for a
# report's stack, cheaper to compile than full debug information.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=None -DTARVELIN_WERROR=ON \
    -DTARVELIN_BENCH=OFF -DTARVELIN_FUZZ=OFF \
    "-DCMAKE_CXX_FLAGS=-O1 -g1 -fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build build-tsan -j "$jobs" --target lists_tests crawl_pool_tests platform_http_thread_tests
# The suppressions file names each report that is the checker's limit, not ours, and why.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan-suppressions.txt"
build-tsan/tests/lists/lists_tests
build-tsan/tests/crawl/crawl_pool_tests
build-tsan/tests/platform/thread/platform_http_thread_tests
