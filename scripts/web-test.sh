#!/usr/bin/env bash
# The browser test: builds the page (scripts/web.sh) and the desktop's
# headless program, then plays scripted runs in Debian's Chromium, headless,
# from a local server on 127.0.0.1 (tests/web/web-test.mjs), and checks them
# against the headless program. puppeteer-core comes from npm into
# build/web-test (once); it drives the installed Chromium and downloads no
# browser. Not part of scripts/test.sh: a first build takes minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh
cmake --preset default >/dev/null
cmake --build --preset default -j4 --target runfire
mkdir -p build/web-test
if [ ! -d build/web-test/node_modules/puppeteer-core ]; then
  (cd build/web-test && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent puppeteer-core@24)
fi
node tests/web/web-test.mjs "$PWD/build/web-test" "$PWD/build/web" "$PWD/build/default/runfire" "$PWD/build/web-test/work"
