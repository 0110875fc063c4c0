#!/usr/bin/env bash
# The full segment check: every ground and flying segment alone at running
# speeds 6, 7, 8 and 9, twenty tries each with the strong bot, on all cores.
# ctest runs a short version (tests/game/BalanceTest.cpp). Exit code 6 when a
# segment is too hard; extra arguments go to runfire (e.g. --segment "Cenario 3").
#   scripts/check-segments.sh [BUILD-DIR] [runfire options]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
[ $# -gt 0 ] && shift
exec "$build/runfire" --assets assets --check-segments --tries 20 --speeds 6,7,8,9 "$@"
