#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs every test suite; then builds everything again
# under the address and undefined-behaviour sanitizers (build-sanitize/) and runs every
# suite and the headless tour there too, failing on any report. The page (scripts/web.sh)
# is built and tested in a real browser in between.
# TILKO_NO_SANITIZE=1 skips the second build, TILKO_NO_WEB=1 the page (quick local runs).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
(cd build && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy ctest --output-on-failure -j"$(nproc)")

# The page: built (libraries from Debian's sources, cached across runs), then tested in a
# headless Chromium against the desktop binary. TILKO_NO_WEB=1 skips it (a quick local run).
if [ "${TILKO_NO_WEB:-0}" = 1 ]; then
  echo "test: the page is skipped (TILKO_NO_WEB=1)"
else
  scripts/web.sh --build
  (cd build-web/game && ctest --output-on-failure)
fi

if [ "${TILKO_NO_SANITIZE:-0}" = 1 ]; then
  echo "test: the sanitizer build is skipped (TILKO_NO_SANITIZE=1)"
  exit 0
fi
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILKO_SANITIZE=ON -DTILKO_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$(nproc)"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
(cd build-sanitize && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy ctest --output-on-failure -j"$(nproc)")
mkdir -p build-sanitize/tour
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy build-sanitize/tilkoland --headless --seed 7 \
  --script scripts/tour.txt --trace build-sanitize/tour/trace.jsonl --screenshots build-sanitize/tour
echo "test: the sanitizer build passed its suites and the tour"
