#!/usr/bin/env bash
# Tilkoland in a web page: builds the libraries from Debian's sources (once per version),
# the game, its placeholder pack and the page into build-web/site/, then serves that
# folder on 127.0.0.1 and prints the address.
#
#   scripts/web.sh [--build] [--port N]
#     --build    only build
#     --port N   serve on this port (default: a free one)
#
# The libraries are built in a cache outside the checkout, so that a fresh clone on the
# same machine reuses them: ${TILKO_WEB_CACHE:-${XDG_CACHE_HOME:-~/.cache}/tilkoland-web};
# build-web/libs points at it. On a fresh machine they are built from scratch.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

only_build=0
port=0
while [ $# -gt 0 ]; do
  case $1 in
  --build) only_build=1 ;;
  --port) port=${2:?--port needs a number}; shift ;;
  *) echo "web.sh: unknown option $1 (use --build, --port N)" >&2; exit 2 ;;
  esac
  shift
done

jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
# Debian's emcc runs its JavaScript parts on the machine's node with Debian's acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
for tool in emcc emcmake node; do
  command -v "$tool" >/dev/null || { echo "web.sh: $tool is missing (scripts/setup.sh installs emscripten)" >&2; exit 1; }
done

# The native build makes the placeholder pack the page preloads, and the desktop binary the
# page's tests compare with.
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" >build/for-the-page.log 2>&1 || { tail -30 build/for-the-page.log >&2; exit 1; }
rm -f build/for-the-page.log
[ -d build/assets ] || { echo "web.sh: the native build made no pack in build/assets" >&2; exit 1; }

cache=${TILKO_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tilkoland-web}
mkdir -p "$cache" build-web
start=$SECONDS
scripts/web/libs.sh "$cache"
echo "web: libraries ready in $((SECONDS - start)) s ($cache/prefix)"
ln -sfn "$cache/prefix" build-web/libs

start=$SECONDS
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
PKG_CONFIG_LIBDIR="$cache/prefix/lib/pkgconfig" emcmake cmake -S . -B build-web/game -G Ninja \
  -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCMAKE_FIND_ROOT_PATH="$cache/prefix" -DCMAKE_PREFIX_PATH="$cache/prefix" \
  -DTILKO_WEB_ASSETS="$root/build/assets" -DTILKO_WEB_SITE="$root/build-web/site" \
  -DTILKO_NATIVE_BINARY="$root/build/tilkoland" >build-web/configure.log 2>&1 \
  || { tail -30 build-web/configure.log >&2; echo "web.sh: configuring the page failed (build-web/configure.log)" >&2; exit 1; }
PKG_CONFIG_LIBDIR="$cache/prefix/lib/pkgconfig" cmake --build build-web/game -j"$jobs" --target tilkoland affine_fill_test
echo "web: page built in $((SECONDS - start)) s"
ls -l build-web/site/game.wasm build-web/site/game.js build-web/site/game.data | awk '{ printf "web:   %-30s %10d bytes\n", $9, $5 }'

[ "$only_build" = 1 ] && exit 0
exec python3 "$root/scripts/web/serve.py" "$root/build-web/site" --port "$port"
