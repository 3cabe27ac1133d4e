#!/usr/bin/env bash
# The one style of the C and C++ sources (.clang-format), applied by clang-format.
#   scripts/format.sh           reformats every tracked source in place
#   scripts/format.sh --check   names the sources that differ from the style and fails if any do
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if [ "${1:-}" != --check ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
unformatted=$(clang-format --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "Not in the project's style (scripts/format.sh reformats them):" >&2
  echo "$unformatted" >&2
  exit 1
fi
echo "format: ${#files[@]} sources in style"
