#!/usr/bin/env bash
# Installs the Debian packages the build needs, when some are missing.
# As root it runs apt-get itself; otherwise it prints the one command to run.
#   scripts/deps.sh        the desktop build and its tests
#   scripts/deps.sh web    the browser build (scripts/web.sh) and its test
set -euo pipefail

desktop_packages() {
  echo build-essential cmake pkg-config clang clang-format libclang-rt-14-dev \
    libbox2d-dev nlohmann-json3-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev \
    fonts-dejavu-core
}

# emscripten builds the libraries from Debian's source packages (dpkg-dev
# unpacks them); Chromium and node (with npm, for puppeteer-core) run the
# browser test. A node installed otherwise, with its own npm, is kept.
web_packages() {
  echo cmake make pkg-config dpkg-dev emscripten python3 chromium fonts-dejavu-core
  command -v node >/dev/null || echo nodejs
  command -v npm >/dev/null || echo npm
}

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

case "${1:-desktop}" in
  desktop) install_missing $(desktop_packages) ;;
  web) install_missing $(web_packages) ;;
  *)
    echo "usage: scripts/deps.sh [desktop|web]" >&2
    exit 2
    ;;
esac
