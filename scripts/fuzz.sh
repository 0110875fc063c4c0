#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang++, AddressSanitizer and
# UndefinedBehaviorSanitizer: the asan preset, build dir build/asan) and runs each for SECONDS
# (default 60), one after the other, seeded from the assets, the tests' data
# and fuzz/seeds. The corpus grows in build/asan/corpus/TARGET; a crashing
# input is kept in build/asan/artifacts, each target's output in
# build/asan/logs. Prints executions and findings per target; exits 1 if any
# target found a fault.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
# The fuzz targets are part of the sanitizer build (the asan preset), which
# scripts/test.sh has built already when it gets here.
build=build/asan
cmake --preset asan >/dev/null || exit 1
targets=()
for src in fuzz/Fuzz*.cpp; do targets+=(--target "$(basename "$src" .cpp)"); done
cmake --build --preset asan -j"$(nproc)" "${targets[@]}" >/dev/null ||
  { cmake --build --preset asan "${targets[@]}" 2>&1 | tail -30; exit 1; }

# Seed folders per target (missing ones are skipped).
seeds_of() {
  case "$1" in
    FuzzScene) echo assets/scenes assets/templates assets/resources tests/data/*/scenes tests/data/*/templates \
      tests/data/app/checkdata/*/scenes tests/data/app/checkdata/*/templates ;;
    FuzzAnimator) echo assets/animations tests/data/animations tests/data/*/animations \
      tests/data/app/checkdata/*/animations ;;
    FuzzArt) echo assets/art tests/data/sdl/art tests/data/app/checkdata/*/art ;;
    FuzzSound) echo assets/sound tests/data/app/checkdata/*/sound ;;
    FuzzLevelTable) echo assets/data tests/data/*/data tests/data/app/checkdata/*/data ;;
    FuzzBindings) echo fuzz/seeds/bindings ;;
    FuzzSettings) echo fuzz/seeds/settings ;;
    FuzzScript) echo fuzz/seeds/script ;;
  esac
}

mkdir -p "$build/artifacts" "$build/logs"
failed=0
printf '%-14s %12s %10s %s\n' target executions exec/s findings
for bin in "$build"/Fuzz*; do
  [ -f "$bin" ] && [ -x "$bin" ] || continue
  name="$(basename "$bin")"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  dirs=()
  for d in $(seeds_of "$name"); do [ -d "$d" ] && dirs+=("$d"); done
  log="$build/logs/$name.log"
  ASAN_OPTIONS=detect_leaks=0 "$bin" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" "$corpus" "${dirs[@]}" >"$log" 2>&1
  rc=$?
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  findings=0
  if [ "$rc" -ne 0 ]; then
    findings=1
    failed=1
  fi
  printf '%-14s %12s %10s %s\n' "$name" "${execs:-?}" "${rate:-?}" "$findings"
  if [ "$rc" -ne 0 ]; then grep -m5 -E 'ERROR|SUMMARY|artifact' "$log" | sed 's/^/    /'; fi
done
exit "$failed"
