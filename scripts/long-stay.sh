#!/usr/bin/env bash
# Stays a long time in each screen the tour shows and reports what grew: the node count of
# the running scene at the start and the end of the stay, and the game's resident memory
# after a short stay and after the long one (peak resident size from /usr/bin/time -v).
#   scripts/long-stay.sh                       # every screen of the tour, two hours each
#   scripts/long-stay.sh --hours 0.5 map train # some screens, by their tour screenshot name
# A screen is reached by playing scripts/tour.txt up to its screenshot line.
set -euo pipefail
cd "$(dirname "$0")/.."

hours=2
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --hours) hours="$2"; shift 2 ;;
    *) names+=("$1"); shift ;;
  esac
done
game=build/tilkoland
[ -x "$game" ] || { echo "long-stay: build first (scripts/build.sh)" >&2; exit 1; }
if [ ${#names[@]} -eq 0 ]; then
  mapfile -t names < <(grep -oE '^screenshot [A-Za-z0-9_-]+\.png' scripts/tour.txt | sed -E 's/^screenshot (.*)\.png/\1/')
fi
long=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

nodes() {  # node count of the n-th dump event of a trace
  grep '"ev":"dump"' "$1" | sed -n "${2}p" | grep -o '"type":' | wc -l
}
rss() {  # peak resident size in MB from /usr/bin/time -v output
  awk '/Maximum resident set size/ { printf "%.0f", $NF / 1024 }' "$1"
}

printf '%-22s %10s %10s %12s %12s\n' screen "nodes@0" "nodes@end" "RSS 60s MB" "RSS end MB"
for name in "${names[@]}"; do
  line=$(grep -nE "^screenshot ${name}\.png" scripts/tour.txt | head -1 | cut -d: -f1)
  [ -n "$line" ] || { echo "long-stay: no screenshot $name in the tour" >&2; continue; }
  head -n "$line" scripts/tour.txt | grep -v '^screenshot' >"$work/prefix.txt"
  before=$(grep -c '^dump' "$work/prefix.txt" || true)
  for stay in 60 "$long"; do
    { cat "$work/prefix.txt"; echo dump; echo "wait $stay"; echo dump; } >"$work/stay.txt"
    /usr/bin/time -v "$game" --headless --seed 7 --script "$work/stay.txt" --trace "$work/trace-$stay.jsonl" \
      >/dev/null 2>"$work/time-$stay.txt"
  done
  printf '%-22s %10s %10s %12s %12s\n' "$name" "$(nodes "$work/trace-$long.jsonl" $((before + 1)))" \
    "$(nodes "$work/trace-$long.jsonl" $((before + 2)))" "$(rss "$work/time-60.txt")" "$(rss "$work/time-$long.txt")"
done
