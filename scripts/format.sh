#!/bin/sh
# Formats the C++ sources of the project with .clang-format (src, tests, tools).
#   scripts/format.sh          rewrite the files in place
#   scripts/format.sh --check  list the files that differ and fail when there are any
set -eu
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/install-deps.sh)" >&2; exit 2; }
files=$(git ls-files 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'tools/*.h' 'tools/*.cpp')
if [ "${1:-}" = "--check" ]; then
  status=0
  for f in $files; do
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then echo "$f"; status=1; fi
  done
  exit $status
fi
# shellcheck disable=SC2086
clang-format --style=file -i $files
