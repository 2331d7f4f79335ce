#!/usr/bin/env bash
# Lets the monkey play the game over several seeds and fails on any crash, sanitizer report
# or hang. Uses the sanitizer build when there is one (build-sanitize/), else build/.
#   scripts/monkey.sh                          # seeds 1 to 6, ten minutes of game time each
#   scripts/monkey.sh --seeds "7 8" --seconds 3600 --build build-sanitize
# Each run's trace goes to out/monkey/seed-N.jsonl and its summary is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

seeds="1 2 3 4 5 6"
seconds=600
build=""
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    *) echo "monkey: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$build" ]; then
  if [ -x build-sanitize/tilkoland ]; then build=build-sanitize; else build=build; fi
fi
game="$build/tilkoland"
if [ ! -x "$game" ]; then
  echo "monkey: $game is not built (scripts/build.sh)" >&2
  exit 1
fi

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
out=out/monkey
mkdir -p "$out"
# A run may take at most a minute of the clock for every ten minutes of game time, plus
# a minute: far more than it needs, so running out of it means a hang.
limit=$((60 + seconds / 10))

echo "monkey: $game, seeds $seeds, $seconds s of game time each"
pids=()
for s in $seeds; do
  (
    rc=0
    timeout "$limit" "$game" --monkey "$s" --seconds "$seconds" --trace "$out/seed-$s.jsonl" \
      >/dev/null 2>"$out/seed-$s.log" || rc=$?
    if [ $rc -eq 124 ]; then echo "monkey: seed $s HUNG (no end after ${limit}s)" >"$out/seed-$s.result"
    elif [ $rc -ne 0 ]; then echo "monkey: seed $s FAILED with exit $rc" >"$out/seed-$s.result"
    elif grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$out/seed-$s.log"; then
      echo "monkey: seed $s: sanitizer report" >"$out/seed-$s.result"
    else echo ok >"$out/seed-$s.result"; fi
  ) &
  pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 0.2; done
done
wait
status=0
for s in $seeds; do
  if [ "$(cat "$out/seed-$s.result")" = ok ]; then
    echo "seed $s: $(grep -m1 '^tilkoland: monkey:' "$out/seed-$s.log" | sed 's/^tilkoland: //')"
  else
    cat "$out/seed-$s.result" >&2
    grep -E -A20 'ERROR: |runtime error:' "$out/seed-$s.log" | head -40 >&2 || tail -20 "$out/seed-$s.log" >&2
    status=1
  fi
done
exit $status
