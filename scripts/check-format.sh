#!/usr/bin/env bash
# Checks that C++ sources are formatted as .clang-format says.
#
#   scripts/check-format.sh            every tracked .cpp and .h file
#   scripts/check-format.sh REV        only the files changed since REV (a branch's base, HEAD~3)
#
# Prints each file that differs and exits 1; `clang-format -i FILE` fixes one.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
    mapfile -t files < <(git diff --name-only --diff-filter=d "$1" -- '*.cpp' '*.h')
else
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
[ ${#files[@]} -gt 0 ] || exit 0
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }
# One clang-format per batch of files, as many batches at once as there are cores.
report=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 25 clang-format --dry-run --Werror 2>&1 >/dev/null || true)
if [ -n "$report" ]; then
    echo "check-format: not formatted (run clang-format -i on them):" >&2
    names=$(grep -o '^[^:]*\.\(cpp\|h\):[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u || true)
    # No file named: clang-format itself failed; its own words say why.
    sed 's/^/  /' <<<"${names:-$report}" >&2
    exit 1
fi
