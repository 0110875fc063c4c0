#!/usr/bin/env bash
# Soak: runs the sanitizer build's headless program with the bot on seeds
# 1..SEEDS (default 20) for SECONDS of the run's clock each (default 300),
# checking the run's invariants every simulated second (--check-invariants)
# and, after each run, that its save reloads cleanly. Prints seeds, simulated
# time and sanitizer reports; exits 1 at the first broken seed.
set -uo pipefail
cd "$(dirname "$0")/.."
seeds="${1:-20}"
seconds="${2:-300}"
scene="${SOAK_SCENE:-Jogo}"
cmake --preset asan >/dev/null || exit 1
cmake --build --preset asan -j"$(nproc)" --target runfire >/dev/null || exit 1
bin=build/asan/runfire
work="$(mktemp -d /tmp/runfire-soak-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

failed=0
for ((seed = 1; seed <= seeds; ++seed)); do
  data="$work/data-$seed"
  err="$work/stderr-$seed"
  "$bin" --headless --bot --scene "$scene" --seed "$seed" --seconds "$seconds" --check-invariants \
    --data-dir "$data" >/dev/null 2>"$err"
  rc=$?
  # The save this run left must load as it is: no line about it, nothing set aside.
  "$bin" --headless --scene Menu --frames 1 --check-invariants --data-dir "$data" >/dev/null 2>>"$err"
  rc2=$?
  reports="$(grep -cE 'runtime error|ERROR: (Address|Leak)Sanitizer' "$err")"
  if [ "$rc" -ne 0 ] || [ "$rc2" -ne 0 ] || [ "$reports" -ne 0 ] || grep -q 'settings file' "$err" ||
     compgen -G "$data/settings.json.broken-*" >/dev/null; then
    echo "soak: seed $seed failed (exit $rc, reload exit $rc2, $reports sanitizer reports):"
    head -20 "$err" | sed 's/^/    /'
    failed=1
    break
  fi
done
ran=$((failed ? seed - 1 : seeds))
echo "soak: $ran of $seeds seeds x ${seconds} s of '$scene' ($((ran * seconds)) simulated seconds), $failed failing seed"
exit "$failed"
