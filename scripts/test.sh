#!/usr/bin/env bash
# Builds and runs every test: the ci build (g++, optimised, warnings are
# errors) and the asan build (clang++ with AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings are errors, with the fuzz targets); a
# short soak of the sanitizer build and about 10 s of each fuzz target; then
# checks the formatting.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs="$(nproc)"
for preset in ci asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
done
echo "== soak"
scripts/soak.sh 4 60
echo "== fuzz"
scripts/fuzz.sh 10
echo "== format"
scripts/format.sh --check
