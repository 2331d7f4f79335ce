#!/usr/bin/env bash
# The Debian package as a user gets it: made by the build's `package` target, unpacked into a
# root of its own (dpkg-deb -x), and its game played there headless through the tour without
# options: it must find the pack it carries and write the same trace as the build's binary.
# Then its desktop entry, its AppStream metainfo and the whole package are checked with
# Debian's own tools (desktop-file-validate, appstreamcli, lintian: no error).
#
#   tests/package/package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

work=$(mktemp -d "${TMPDIR:-/tmp}/tilko-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

cmake --build "$build" --target package >"$work/package.log" 2>&1 || { cat "$work/package.log" >&2; fail "the package target failed"; }
version=$("$build/tilkoland" --version | awk '{print $2}')
deb="$build/tilkoland_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb after the package target"

root="$work/root"
dpkg-deb -x "$deb" "$root"
game="$root/usr/games/tilkoland"
for f in "$game" "$root/usr/games/tilkoland-assets" "$root/usr/share/tilkoland/assets/default_bg.png" \
         "$root/usr/share/applications/org.tilkoland.Tilkoland.desktop" \
         "$root/usr/share/metainfo/org.tilkoland.Tilkoland.metainfo.xml" \
         "$root/usr/share/icons/hicolor/256x256/apps/org.tilkoland.Tilkoland.png" \
         "$root/usr/share/man/man6/tilkoland.6.gz" "$root/usr/share/doc/tilkoland/copyright"; do
  [ -e "$f" ] || fail "the package lacks ${f#"$root"}"
done
[ ! -e "$root/usr/share/tilkoland/assets/.tilkoland-assets-stamps" ] || fail "the package carries the generator's stamps"
[ "$("$game" --version)" = "tilkoland $version" ] || fail "the unpacked game says another version"

# The tour, from a folder of its own, once with the unpacked game and once with the build's.
tour() {
  local bin=$1 out=$2
  mkdir -p "$out/shots"
  (cd "$out" && "$bin" --headless --seed 7 --script "$source/scripts/tour.txt" --trace "$out/trace.jsonl" \
     --screenshots "$out/shots" 2>"$out/stderr.txt") || { cat "$out/stderr.txt" >&2; fail "$bin: the tour failed"; }
}
tour "$game" "$work/unpacked"
tour "$build/tilkoland" "$work/built"
cmp -s "$work/unpacked/trace.jsonl" "$work/built/trace.jsonl" ||
  fail "the unpacked game's tour trace differs from the build's ($(diff "$work/unpacked/trace.jsonl" "$work/built/trace.jsonl" | head -3))"
echo "package test: the unpacked tour wrote the build's trace ($(wc -l <"$work/built/trace.jsonl") lines)"

# It read the pack it carries: without the title's background there, the game names it missing.
rm "$root/usr/share/tilkoland/assets/default_bg.png"
"$game" --headless --seed 7 --seconds 0.2 --trace "$work/short.jsonl" 2>"$work/short.txt" || fail "the short run failed"
grep -q 'default_bg.png' "$work/short.jsonl" || fail "the unpacked game did not read the unpacked pack"

skipped=()
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/org.tilkoland.Tilkoland.desktop" || fail "desktop-file-validate"
else skipped+=(desktop-file-validate); fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.tilkoland.Tilkoland.metainfo.xml" ||
    fail "appstreamcli validate"
else skipped+=(appstreamcli); fi
if command -v lintian >/dev/null; then
  lintian "$deb" >"$work/lintian.txt" 2>&1 || true
  cat "$work/lintian.txt"
  if grep -q '^E: ' "$work/lintian.txt"; then fail "lintian reports errors"; fi
else skipped+=(lintian); fi
if [ ${#skipped[@]} -gt 0 ]; then
  echo "package test: not here, so not checked: ${skipped[*]} (scripts/setup.sh installs them)"
  exit 77
fi
echo "package test: passed"
