#!/usr/bin/env bash
# Prints the include graph between the project's folders, one "from -> to" edge a line,
# and fails when the graph has a cycle. Folders: the engine, each folder of the game under
# Classes/, the platform entry, the runner, the asset tools, the tests and the benchmarks.
#   scripts/include-graph.sh          # edges, then "no cycle" (exit 0) or the loop (exit 1)
set -euo pipefail
cd "$(dirname "$0")/.."

folder_of_file() {  # the folder a source file belongs to
  case "$1" in
    engine/*) echo engine ;;
    Classes/*) echo "$1" | cut -d/ -f2 ;;
    *) echo "$1" | cut -d/ -f1 ;;
  esac
}

folder_of_include() {  # the folder an include names, or nothing for a system header
  case "$1" in
    eng/*) echo engine ;;
    core/* | screens/* | world/* | games/* | bridge/*) echo "${1%%/*}" ;;
    platform/*) echo platform ;;
    *) ;;
  esac
}

edges=$(
  git ls-files --cached --others --exclude-standard 'engine/*' 'Classes/*' 'platform/*' 'runner/*' 'tools/*' 'tests/*' 'bench/*' |
    grep -E '\.(h|cpp)$' |
    while read -r f; do
      from=$(folder_of_file "$f")
      grep -hoE '^#include [<"][^>"]+[>"]' "$f" | sed -E 's/^#include [<"]([^>"]+)[>"]/\1/' |
        while read -r inc; do
          to=$(folder_of_include "$inc")
          if [ -n "$to" ] && [ "$to" != "$from" ]; then echo "$from $to"; fi
        done
    done | sort -u
)
echo "$edges" | sed 's/ / -> /'
# tsort orders the folders so that each comes after what it includes, and names a loop if
# there is one.
if ! out=$(echo "$edges" | tsort 2>&1 >/dev/null) || [ -n "$out" ]; then
  echo "include graph: cycle" >&2
  echo "$out" >&2
  exit 1
fi
echo "include graph: no cycle"
