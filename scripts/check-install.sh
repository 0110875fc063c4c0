#!/usr/bin/env bash
# Installs the build in BUILD_DIR into a scratch folder and checks that the
# menu entry, the icon and the data are in place and that the installed
# program finds its own data (no --assets, no RUNFIRE_ASSETS).
set -euo pipefail
build="${1:?usage: check-install.sh BUILD_DIR}"
root="$(mktemp -d "${TMPDIR:-/tmp}/runfire-install.XXXXXX")"
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
fail=0
for f in usr/bin/runfire usr/share/applications/runfire.desktop \
         usr/share/icons/hicolor/scalable/apps/runfire.svg usr/share/runfire/assets/scenes/Menu.json; do
  [[ -e "$root/$f" ]] || { echo "check-install: $f is not installed"; fail=1; }
done
entry="$root/usr/share/applications/runfire.desktop"
for line in "Type=Application" "Exec=runfire" "Icon=runfire" "Categories=Game;ActionGame;"; do
  grep -qx "$line" "$entry" || { echo "check-install: runfire.desktop lacks '$line'"; fail=1; }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail=1
fi
out="$(cd / && env -u RUNFIRE_ASSETS "$root/usr/bin/runfire" --check-data 2>&1)" || {
  echo "check-install: the installed program does not find its data: $out"; fail=1; }
[[ $fail == 0 ]] && echo "check-install: all in place"
exit $fail
