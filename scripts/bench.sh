#!/usr/bin/env bash
# Installs the benchmark tools listed in scripts/bench-packages.txt (idempotent: nothing is fetched
# when they are all there), builds the benchmark programs and runs the crawl comparison.
#
#   scripts/bench.sh [BUILD_DIR]     (default build-bench; PAGES=20000 sets the site's size)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build-bench}

"$here/install-deps.sh"
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/bench-packages.txt")
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELIN_BENCH=ON
cmake --build "$build" --target headless_scan http_bench
"$build/bench/http_bench" 5000
"$root/bench/compare.sh" "$build"
