#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (and the address and undefined-behaviour
# sanitizers) into build-fuzz/, then runs each from its seed corpus and its regression cases.
#   scripts/fuzz.sh                 # each target for a fixed number of runs (what CI does)
#   scripts/fuzz.sh --minutes 10    # each target for ten minutes instead
#   scripts/fuzz.sh --only script   # one target
# New inputs that reach new code go to build-fuzz/corpus/<reader>/ (the committed corpus is
# left alone); an input that breaks a reader is written to build-fuzz/crashes/ and the run
# fails: add it to fuzz/regressions/<reader>/ with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=20000
minutes=""
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --minutes) minutes="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    *) echo "fuzz: unknown argument $1" >&2; exit 2 ;;
  esac
done

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi

readers=()
for src in fuzz/*_fuzz.cpp; do
  r=$(basename "$src" _fuzz.cpp)
  if [ -z "$only" ] || [ "$only" = "$r" ]; then readers+=("$r"); fi
done
targets=()
for r in "${readers[@]}"; do targets+=("${r}_fuzz"); done

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILKO_FUZZ=ON \
  -DTILKO_BUILD_TESTS=OFF -DTILKO_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
mkdir -p build-fuzz/crashes
status=0
for r in "${readers[@]}"; do
  work="build-fuzz/corpus/$r"
  mkdir -p "$work"
  dirs=("$work" "fuzz/corpus/$r")
  [ -d "fuzz/regressions/$r" ] && dirs+=("fuzz/regressions/$r")
  if [ -n "$minutes" ]; then
    limit=(-max_total_time=$((minutes * 60)))
  else
    limit=(-runs="$runs")
  fi
  echo "fuzz: $r (${limit[*]})"
  if ! "build-fuzz/${r}_fuzz" "${limit[@]}" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="build-fuzz/crashes/${r}-" -print_final_stats=1 "${dirs[@]}" 2>"build-fuzz/$r.log"; then
    echo "fuzz: $r FAILED; see build-fuzz/$r.log and build-fuzz/crashes/" >&2
    tail -40 "build-fuzz/$r.log" >&2
    status=1
  else
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::new_units_added)' "build-fuzz/$r.log" || true
    grep -oE 'cov: [0-9]+ ft: [0-9]+' "build-fuzz/$r.log" | tail -1 || true
  fi
done
exit $status
