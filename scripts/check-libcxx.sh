#!/usr/bin/env bash
# A second standard library: builds everything with clang and its own libc++ into
# build-libcxx/, runs every test suite there, and plays the tour with both builds: the
# two traces and their screenshots must be the same bytes (same seed, same game, whichever
# compiler and library built it).
# Needs the default build (scripts/build.sh) and clang, libc++-dev, libc++abi-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/tilkoland ] || scripts/build.sh
CC=clang CXX=clang++ cmake -S . -B build-libcxx -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILKO_LIBCXX=ON >/dev/null
cmake --build build-libcxx -j"$(nproc)"
(cd build-libcxx && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy ctest --output-on-failure -j"$(nproc)")
if ldd build-libcxx/tilkoland | grep -q 'libc++\.so'; then :; else
  echo "check-libcxx: build-libcxx/tilkoland is not linked with libc++" >&2
  exit 1
fi
mkdir -p build-libcxx/tour
for b in build build-libcxx; do
  SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$b/tilkoland" --headless --seed 7 --assets build/assets \
    --script scripts/tour.txt --trace "build-libcxx/tour/$(basename "$b").jsonl" \
    --screenshots "build-libcxx/tour/$(basename "$b")-shots"
done
if ! cmp build-libcxx/tour/build.jsonl build-libcxx/tour/build-libcxx.jsonl; then
  echo "check-libcxx: the tour's traces differ between libstdc++ and libc++" >&2
  exit 1
fi
# The pictures too: particles and turned pictures are in no trace, but in the screenshots.
if ! diff -r -q build-libcxx/tour/build-shots build-libcxx/tour/build-libcxx-shots; then
  echo "check-libcxx: the tour's screenshots differ between the two builds" >&2
  exit 1
fi
echo "check-libcxx: libc++ build passed; the tour's traces ($(wc -c < build-libcxx/tour/build.jsonl) bytes)" \
  "and its $(ls build-libcxx/tour/build-shots | wc -l) screenshots are the same bytes"
