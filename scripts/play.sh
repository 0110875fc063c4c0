#!/usr/bin/env bash
# Builds the game and starts it. Without a display it runs the headless program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target runfire -j"$(nproc)"
exec build/default/runfire "$@"
