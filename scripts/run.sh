#!/usr/bin/env bash
# Installs what the build needs, builds Tarvelin and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarvelin-ccache}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target tarvelin
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found; starting under a virtual X server." >&2
    exec xvfb-run -a build/src/app/gui/tarvelin "$@"
fi
exec build/src/app/gui/tarvelin "$@"
