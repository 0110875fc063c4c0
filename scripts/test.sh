#!/usr/bin/env bash
# Builds and runs every test: the ci build (optimised, warnings are errors),
# the sanitizer build and the clang build; then checks the formatting.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs="$(nproc)"
for preset in ci asan clang; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
done
echo "== format"
scripts/format.sh --check
