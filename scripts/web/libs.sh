#!/usr/bin/env bash
# Builds the libraries the game needs for WebAssembly from Debian's source packages, with
# Debian's emscripten, into one prefix. Each library is rebuilt only when its source
# version, the emscripten version, this recipe or a library it depends on changes; its
# stamp file holds that key.
#
#   libs.sh CACHE     builds into CACHE/prefix (sources in CACHE/src, builds in CACHE/build)
#
# No emscripten port and nothing outside Debian's registry is used: SDL_image decodes and
# writes PNG with the decoder and encoder it carries (stb_image, miniz), SDL_mixer plays
# MP3 and Ogg with its own (dr_mp3, stb_vorbis), freetype is built without its optional
# compressors.
set -euo pipefail

cache=$1
here=$(cd "$(dirname "$0")" && pwd)
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
prefix=$cache/prefix
mkdir -p "$prefix" "$cache/src" "$cache/build" "$cache/stamps"

emver=$(emcc --version | head -1)
recipe=$(sha256sum "$0" | cut -c1-16)
export CFLAGS="-O2" CXXFLAGS="-O2"

# package, its Debian source name, the libraries it is built against
libs=(
  "pixman pixman"
  "freetype freetype"
  "pugixml pugixml"
  "box2d box2d"
  "sdl2 libsdl2"
  "sdl2_image libsdl2-image sdl2"
  "sdl2_mixer libsdl2-mixer sdl2"
  "sdl2_ttf libsdl2-ttf sdl2 freetype"
)

"$here/sources.sh" "$cache/apt" update

cmake_build() {  # name src [cmake options...]
  local name=$1 src=$2
  shift 2
  local b=$cache/build/$name
  rm -rf "$b"
  emcmake cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$b" -j"$jobs"
  cmake --install "$b"
}

build_one() {  # name src
  local name=$1 src=$2
  case $name in
  pixman)
    # pixman's SIMD paths are for x86, ARM, MIPS and POWER; WebAssembly takes its C paths.
    local b=$cache/build/pixman
    rm -rf "$b"
    cp -a "$src" "$b"
    (cd "$b" && emconfigure ./configure --prefix="$prefix" --host=wasm32-unknown-emscripten \
      --disable-shared --enable-static --disable-openmp --disable-loongson-mmi --disable-mmx \
      --disable-sse2 --disable-ssse3 --disable-vmx --disable-arm-simd --disable-arm-neon \
      --disable-arm-iwmmxt --disable-mips-dspr2 --disable-gtk --disable-libpng --disable-timers \
      && emmake make -j"$jobs" -C pixman && emmake make -C pixman install && emmake make install-pkgconfigDATA)
    ;;
  freetype)
    cmake_build freetype "$src" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
      -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    ;;
  pugixml)
    cmake_build pugixml "$src" -DPUGIXML_BUILD_TESTS=OFF
    ;;
  box2d)
    cmake_build box2d "$src" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
    ;;
  sdl2)
    cmake_build sdl2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
    ;;
  sdl2_image)
    cmake_build sdl2_image "$src" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
      -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_JPG=OFF \
      -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF \
      -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
      -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
    ;;
  sdl2_mixer)
    cmake_build sdl2_mixer "$src" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
      -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
      -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB \
      -DSDL2MIXER_WAVE=ON
    ;;
  sdl2_ttf)
    cmake_build sdl2_ttf "$src" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
    ;;
  esac
}

# nlohmann-json is header-only: Debian's own headers and CMake files go into the prefix.
json_version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev 2>/dev/null || true)
if [ -z "$json_version" ]; then
  echo "web: nlohmann-json3-dev is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
if [ "$(cat "$cache/stamps/nlohmann-json" 2>/dev/null)" != "$json_version" ]; then
  rm -rf "$prefix/include/nlohmann" "$prefix/share/cmake/nlohmann_json"
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -a /usr/include/nlohmann "$prefix/include/"
  cp -a /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  echo "$json_version" >"$cache/stamps/nlohmann-json"
fi

declare -A key
for entry in "${libs[@]}"; do
  read -r name srcpkg deps <<<"$entry"
  version=$("$here/sources.sh" "$cache/apt" version "$srcpkg")
  if [ -z "$version" ]; then
    echo "web: no Debian source package $srcpkg is known to apt" >&2
    exit 1
  fi
  k="$srcpkg $version | $emver | $recipe"
  for d in $deps; do k="$k | ${key[$d]}"; done
  key[$name]=$k
  stamp=$cache/stamps/$name
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$k" ]; then
    echo "web: $name ($srcpkg $version) is built"
    continue
  fi
  echo "web: building $name from $srcpkg $version"
  rm -f "$stamp"
  src=$cache/src/$srcpkg-$version
  [ -d "$src" ] || "$here/sources.sh" "$cache/apt" fetch "$srcpkg" "$src"
  start=$SECONDS
  build_one "$name" "$src" >"$cache/build/$name.log" 2>&1 || {
    tail -40 "$cache/build/$name.log" >&2
    echo "web: building $name failed (log: $cache/build/$name.log)" >&2
    exit 1
  }
  echo "$k" >"$stamp"
  echo "web: $name built in $((SECONDS - start)) s"
done
