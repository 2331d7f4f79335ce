#!/usr/bin/env bash
# Checks that every tracked C++ file follows the house's .clang-format, with Debian's
# clang-format (scripts/setup.sh installs it): lists each file that differs and exits 1 when
# any does, 0 when all follow it. It changes no file; `clang-format -i FILE` formats one.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format: clang-format is missing (scripts/setup.sh installs it)" >&2
  exit 2
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc')
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ files are tracked" >&2
  exit 2
fi
differ=()
for f in "${files[@]}"; do
  if ! clang-format --style=file --dry-run -Werror "$f" >/dev/null 2>&1; then differ+=("$f"); fi
done
if [ ${#differ[@]} -gt 0 ]; then
  printf 'check-format: %s differs from .clang-format\n' "${differ[@]}" >&2
  echo "check-format: ${#differ[@]} of ${#files[@]} files differ (clang-format -i FILE formats one)" >&2
  exit 1
fi
echo "check-format: all ${#files[@]} C++ files follow .clang-format"
