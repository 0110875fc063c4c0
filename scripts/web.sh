#!/usr/bin/env bash
# Builds the game for the browser: build/web/index.html with runfire.js,
# runfire.wasm and runfire.data (the assets and the font).
#
# Everything comes from Debian: emscripten, and the libraries the game links
# (Box2D, nlohmann-json, SDL2, SDL2_ttf with FreeType, SDL2_mixer,
# SDL2_image) from their source packages, fetched with apt-get source
# (through a deb-src entry for the archive this machine already uses),
# built with emcmake/emconfigure and installed into build/web-deps/prefix.
# Each library is built once; later runs reuse it (delete build/web-deps to
# start again). Serve the folder with: python3 -m http.server -d build/web
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
scripts/deps.sh web

deps="$root/build/web-deps"
prefix="$deps/prefix"
src="$deps/src"
mkdir -p "$prefix" "$src"
jobs="$(nproc)"
[ "$jobs" -gt 4 ] && jobs=4
# emscripten's tools run on the installed node and python; Debian keeps
# node's modules apart.
export NODE_PATH=/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3
export EM_CACHE="$deps/em-cache"
# emscripten keeps its libraries' cache under EM_CACHE: a first run copies
# the packaged one, so nothing is built into (or fetched for) the system's.
if [ ! -d "$EM_CACHE" ]; then
  cp -r "$(dirname "$(readlink -f "$(command -v emcc)")")/cache" "$EM_CACHE" 2>/dev/null ||
    cp -r /usr/share/emscripten/cache "$EM_CACHE" 2>/dev/null || mkdir -p "$EM_CACHE"
fi

# The source entry: the same archives and suites as the machine's own
# binary entries (deb822 or one-line form).
ensure_sources() {
  if apt-get source --print-uris libsdl2 >/dev/null 2>&1; then return; fi
  local list=/etc/apt/sources.list.d/runfire-web-src.sources
  [ "$(id -u)" -eq 0 ] || { echo "web.sh: needs a deb-src entry; run as root once" >&2; exit 1; }
  : >"$list"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$list" ] && continue
    awk 'BEGIN{RS=""; ORS="\n\n"} /(^|\n)Types:[^\n]*deb/ && !/deb-src/ {sub(/Types:[^\n]*/, "Types: deb-src"); print}' "$f" >>"$list"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >/etc/apt/sources.list.d/runfire-web-src.list || true
  fi
  apt-get update -qq
}

# Unpacks source package $1 into $src/$1 (once).
fetch() {
  local pkg="$1"
  [ -f "$src/$pkg/.unpacked" ] && return
  ensure_sources
  rm -rf "$src/$pkg" "$src/$pkg.tmp"
  mkdir -p "$src/$pkg.tmp"
  (cd "$src/$pkg.tmp" && apt-get source -qq "$pkg" >/dev/null)
  local dir
  dir="$(find "$src/$pkg.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)"
  mv "$dir" "$src/$pkg"
  rm -rf "$src/$pkg.tmp"
  touch "$src/$pkg/.unpacked"
}

# Builds source package $1 with emcmake cmake and the flags after it, and
# installs it into the prefix (once: a stamp marks it done).
build_cmake() {
  local pkg="$1"
  shift
  [ -f "$deps/$pkg.done" ] && return
  fetch "$pkg"
  echo "== $pkg"
  local started=$SECONDS
  rm -rf "$deps/build-$pkg"
  emcmake cmake -S "$src/$pkg" -B "$deps/build-$pkg" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/$pkg.log" 2>&1 ||
    { tail -30 "$deps/$pkg.log"; exit 1; }
  cmake --build "$deps/build-$pkg" -j"$jobs" >>"$deps/$pkg.log" 2>&1 || { tail -30 "$deps/$pkg.log"; exit 1; }
  cmake --install "$deps/build-$pkg" >>"$deps/$pkg.log" 2>&1 || { tail -30 "$deps/$pkg.log"; exit 1; }
  touch "$deps/$pkg.done"
  echo "   $((SECONDS - started)) s"
}

build_cmake nlohmann-json3 -DJSON_BuildTests=OFF -DJSON_Install=ON
build_cmake box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
# No threads: the page runs on the browser's main thread alone.
build_cmake libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
build_cmake freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build_cmake libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -Dfreetype_DIR="$prefix/lib/cmake/freetype"
# The game makes its sounds itself: the mixer needs no decoder.
build_cmake libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
# Only screenshots are written through it (PNG by its own miniz); nothing is read.
build_cmake libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
  -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"

# The game itself: the desktop's code with the browser's front end
# (src/app/Web.cpp), pointed at the prefix alone (the emscripten sysroot
# has SDL stubs of its own).
echo "== runfire"
started=$SECONDS
emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=Release -DRUNFIRE_TESTS=OFF -DRUNFIRE_BENCH=OFF \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
  -Dbox2d_DIR="$prefix/lib/cmake/box2d" -Dnlohmann_json_DIR="$prefix/share/cmake/nlohmann_json" \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$root/build/web" >build/web-deps/runfire-configure.log 2>&1 ||
  { tail -30 build/web-deps/runfire-configure.log; exit 1; }
cmake --build build/web-build -j"$jobs" --target runfire
cp web/index.html build/web/index.html
echo "   $((SECONDS - started)) s"
for f in runfire.wasm runfire.data runfire.js; do
  printf '   %-13s %8d bytes, %8d gzipped\n' "$f" "$(stat -c %s "build/web/$f")" "$(gzip -9c "build/web/$f" | wc -c)"
done
echo "build/web is ready: python3 -m http.server -d build/web 8000, then open http://127.0.0.1:8000/"
