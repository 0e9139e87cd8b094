#!/usr/bin/env bash
# Installs what the build needs, builds Tarvelin with its tests, and runs them: once in a
# normal build with warnings as errors, then once under AddressSanitizer + UBSan, and the
# threaded list-model tests under ThreadSanitizer.
# Set TARVELIN_SKIP_SANITIZE=1 to run only the first pass.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarvelin-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Paths inside the checkout are hashed relative to it, so a fresh clone elsewhere reuses the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

# A pass builds everything unless pass_target names the one target it needs.
pass_target=""
run_pass() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DTARVELIN_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs" ${pass_target:+--target "$pass_target"}
    (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

# Optimised, with assertions, without debug information: keeps CI's compile and link time down.
# Its own folder, so it never replaces the program `scripts/run.sh` built in build/.
run_pass build-test -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O2
if [ "${TARVELIN_SKIP_SANITIZE:-0}" != "1" ]; then
    # Qt's own libraries are not instrumented; leaks inside them are not ours to report.
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    # The sanitizer pass only needs the test programs: -O1, no benchmarks, no fuzz replayers.
    pass_target=tarvelin_test_programs
    run_pass build-sanitize -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1 \
        -DTARVELIN_SANITIZE=ON -DTARVELIN_BENCH=OFF -DTARVELIN_FUZZ=OFF
    # The list model is appended to from worker threads, and the crawl parses pages on a pool of
    # workers (stop, pause and a closed window while they are busy): those tests also run under
    # ThreadSanitizer. crawl_pool_tests is the pool's test file alone, not all of crawl_tests.
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=None -DTARVELIN_WERROR=ON \
        -DTARVELIN_BENCH=OFF -DTARVELIN_FUZZ=OFF \
        "-DCMAKE_CXX_FLAGS=-O1 -g -fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
    cmake --build build-tsan -j "$jobs" --target lists_tests crawl_pool_tests
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
    build-tsan/tests/lists/lists_tests
    build-tsan/tests/crawl/crawl_pool_tests
fi
