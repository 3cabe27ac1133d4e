#!/usr/bin/env bash
# Builds the Windows program and packs the distributable zip:
#   dist/KagiRoku-<version>.zip  holding  KagiRoku/KagiRoku.exe, KagiRoku/UNLHA32.DLL
#   and KagiRoku/README.txt (a short Japanese read-me in Shift-JIS with CRLF lines).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null

build=${KAGIROKU_WIN_BUILD:-build-win}  # another folder may be named for a private build
cmake --no-warn-unused-cli -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
      -DCMAKE_BUILD_TYPE=Release -DKAGIROKU_BENCH=OFF >/dev/null
cmake --build "$build" --target KagiRoku unlha32 >/dev/null

version=$(sed -n 's/^project(KagiRoku VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/KagiRoku"
cp "$build/bin/KagiRoku.exe" "$build/bin/UNLHA32.DLL" "$stage/KagiRoku/"
sed "s/@VERSION@/$version/" resources/readme-ja.txt | sed 's/$/\r/' |
  iconv -f UTF-8 -t CP932 > "$stage/KagiRoku/README.txt"

mkdir -p dist
zip_file="$PWD/dist/KagiRoku-$version.zip"
rm -f "$zip_file"
(cd "$stage" && cmake -E tar cf "$zip_file" --format=zip KagiRoku)
echo "$zip_file"
