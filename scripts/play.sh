#!/usr/bin/env bash
# Sets up a fresh machine, builds, and plays the game: in a window where there is a
# display, otherwise the headless tour, which writes screenshots and a trace.
#   scripts/play.sh [--language CODE] [game options...]
# --language CODE plays the pack in that language (`build/tilkoland-assets languages` lists
# them): it is generated into build/assets-CODE first, or brought up to date there.
set -euo pipefail
cd "$(dirname "$0")/.."

language=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --language)
      [ $# -ge 2 ] || { echo "play.sh: --language needs a language code" >&2; exit 2; }
      language="$2"
      shift 2
      ;;
    --language=*)
      language="${1#--language=}"
      shift
      ;;
    *)
      args+=("$1")
      shift
      ;;
  esac
done

scripts/setup.sh
scripts/build.sh

if [ -n "$language" ]; then
  if ! build/tilkoland-assets languages | cut -f1 | grep -qxF -- "$language"; then
    echo "play.sh: no language '$language'; there are:" >&2
    build/tilkoland-assets languages >&2
    exit 2
  fi
  # English is the pack the build writes; another language has a folder of its own.
  if [ "$language" != en ]; then
    build/tilkoland-assets generate "build/assets-$language" --language "$language"
    args=(--assets "build/assets-$language" ${args[@]+"${args[@]}"})
  fi
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/tilkoland ${args[@]+"${args[@]}"}
fi
out=out/tour${language:+-$language}
mkdir -p "$out"
build/tilkoland --headless --seed 1 --script scripts/tour.txt --trace "$out/trace.jsonl" --screenshots "$out" ${args[@]+"${args[@]}"}
echo "No display: played the headless tour."
echo "  screenshots: $out/*.png"
echo "  trace:       $out/trace.jsonl"
