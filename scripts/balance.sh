#!/usr/bin/env bash
# The balance report on 100 seeds of ten minutes, for the strong and the
# average bot, into balance/strong and balance/average (table on stdout,
# balance.json and levels.svg beside it), on all cores.
#   scripts/balance.sh [BUILD-DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
seconds="${2:-600}"
for bot in strong average; do
  echo "== bot $bot"
  "$build/runfire" --assets assets --balance --seeds 1-100 --seconds "$seconds" --bot "$bot" --out "balance/$bot"
done
