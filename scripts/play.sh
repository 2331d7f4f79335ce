#!/usr/bin/env bash
# Sets up a fresh machine, builds, and plays the game: in a window where there is a
# display, otherwise the headless tour, which writes screenshots and a trace.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/tilkoland "$@"
fi
out=out/tour
mkdir -p "$out"
build/tilkoland --headless --seed 1 --script scripts/tour.txt --trace "$out/trace.jsonl" --screenshots "$out" "$@"
echo "No display: played the headless tour."
echo "  screenshots: $out/*.png"
echo "  trace:       $out/trace.jsonl"
