#!/usr/bin/env bash
# Builds the Windows program and packs the distributable zip:
#   dist/KagiRoku-<version>.zip holding, in the folder KagiRoku/,
#   KagiRoku.exe and UNLHA32.DLL (stripped; the build folder keeps them with
#   their symbols), README.txt (a Japanese read-me) and LICENSE.txt, both
#   Shift-JIS with CRLF lines.
#
#   scripts/dist.sh                    build in build-win, pack into dist/
#   scripts/dist.sh --pack BUILD ZIP   only pack what the Windows build folder
#                                      BUILD holds into ZIP (the tests do this)
set -euo pipefail
cd "$(dirname "$0")/.."

# pack BUILD ZIP
pack() {
  local build=$1 zip_file
  zip_file=$(realpath -m "$2")
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  [ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt" >&2; return 1; }
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  mkdir "$stage/KagiRoku"
  for f in KagiRoku.exe UNLHA32.DLL; do
    i686-w64-mingw32-strip --strip-all -o "$stage/KagiRoku/$f" "$build/bin/$f"
  done
  # Any character Shift-JIS cannot hold stops here (iconv fails).
  sed "s/@VERSION@/$version/" resources/readme-ja.txt | sed 's/$/\r/' |
    iconv -f UTF-8 -t CP932 > "$stage/KagiRoku/README.txt"
  sed 's/$/\r/' LICENSE > "$stage/KagiRoku/LICENSE.txt"
  mkdir -p "$(dirname "$zip_file")"
  rm -f "$zip_file"
  (cd "$stage" && cmake -E tar cf "$zip_file" --format=zip KagiRoku)
  echo "$zip_file"
}

if [ "${1:-}" = --pack ]; then
  pack "$2" "$3"
  exit
fi

bash scripts/setup.sh >/dev/null
build=${KAGIROKU_WIN_BUILD:-build-win}  # another folder may be named for a private build
cmake --no-warn-unused-cli --preset windows -B "$build" >/dev/null
cmake --build "$build" --target KagiRoku unlha32 >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
pack "$build" "dist/KagiRoku-$version.zip"
