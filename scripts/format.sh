#!/usr/bin/env bash
# Formats the C++ sources (src, tests, bench, tools, fuzz; not tests/data) with the
# root .clang-format.
#   scripts/format.sh            formats every file in place
#   scripts/format.sh --check    changes nothing; names each file that differs
#                                and exits 1 if any does
# clang-format 14 is the version the style was measured with; another version
# may lay out a few lines differently, so it is preferred where installed.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
[ $# -eq 0 ] || { echo "usage: scripts/format.sh [--check]" >&2; exit 2; }
tool="${CLANG_FORMAT:-}"
if [ -z "$tool" ]; then
  if command -v clang-format-14 >/dev/null; then tool=clang-format-14; else tool=clang-format; fi
fi
command -v "$tool" >/dev/null || { echo "format: $tool not found (scripts/deps.sh installs it)" >&2; exit 2; }

mapfile -d '' files < <(find src tests bench tools fuzz -path tests/data -prune -o -type f \
  \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0 | sort -z)
if [ "$check" = 0 ]; then
  "$tool" -i --style=file "${files[@]}"
  exit 0
fi
differ=0
for f in "${files[@]}"; do
  if ! "$tool" --style=file "$f" | cmp -s "$f" -; then
    echo "format: $f differs from .clang-format"
    differ=$((differ + 1))
  fi
done
if [ "$differ" -gt 0 ]; then
  echo "format: $differ of ${#files[@]} files differ; scripts/format.sh formats them"
  exit 1
fi
echo "format: ${#files[@]} files match .clang-format"
