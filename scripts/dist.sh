#!/usr/bin/env bash
# Builds the release artefacts of the checked-out commit into dist/:
#   kagiroku_<version>_amd64.deb  the Linux package (preset release, in build-release/)
#   KagiRoku-<version>.zip        the Windows program (preset release-windows, in
#                                 build-release-win/): in the folder KagiRoku/,
#                                 KagiRoku.exe and UNLHA32.DLL (stripped; the build
#                                 folder keeps them with their symbols), README-ja.txt
#                                 (the Japanese read-me, Shift-JIS), README-en.txt
#                                 (the English one, ASCII) and LICENSE.txt, all
#                                 with CRLF lines
#   SHA256SUMS                    their checksums (`sha256sum -c SHA256SUMS`)
# Two runs on one commit give the same bytes, wherever the tree is and whenever
# they run, whatever the locale and umask: every time inside is the commit's
# (SOURCE_DATE_EPOCH), entries are in a fixed order with fixed owners and
# modes, and the builds keep no path of the machine (cmake/BuildFlags.cmake).
# scripts/reproduce.sh checks this.
#
#   scripts/dist.sh                    build and pack everything into dist/
#   scripts/dist.sh --pack BUILD ZIP   only pack the zip from what the Windows
#                                      build folder BUILD holds (the tests do this)
set -euo pipefail
cd "$(dirname "$0")/.."

# Every time stamp in the artefacts: the commit's time, unless given.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    { echo "dist.sh: not a git checkout; set SOURCE_DATE_EPOCH (seconds since 1970) for the artefacts' times" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
# Files and folders 0644 and 0755 (CPack takes modes from the disk), as
# dpkg-buildpackage has it.
umask 022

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
    iconv -f UTF-8 -t CP932 > "$stage/KagiRoku/README-ja.txt"
  # And ASCII alone in the English one, which any code page shows alike.
  sed "s/@VERSION@/$version/" resources/readme-en.txt | sed 's/$/\r/' |
    iconv -f UTF-8 -t ASCII > "$stage/KagiRoku/README-en.txt"
  sed 's/$/\r/' LICENSE > "$stage/KagiRoku/LICENSE.txt"
  # The entries in this order, with the commit's time (a zip keeps local time:
  # UTC's) and fixed modes, and no owner or extra time fields (-X).
  local entries=(KagiRoku/ KagiRoku/KagiRoku.exe KagiRoku/UNLHA32.DLL KagiRoku/README-ja.txt
                 KagiRoku/README-en.txt KagiRoku/LICENSE.txt)
  chmod 755 "$stage/KagiRoku"
  chmod 644 "$stage"/KagiRoku/*
  (cd "$stage" && touch -d "@$SOURCE_DATE_EPOCH" "${entries[@]}")
  mkdir -p "$(dirname "$zip_file")"
  rm -f "$zip_file"
  (cd "$stage" && TZ=UTC zip -q -X -9 "$zip_file" "${entries[@]}")
  echo "$zip_file"
}

if [ "${1:-}" = --pack ]; then
  pack "$2" "$3"
  exit
fi

bash scripts/setup.sh >/dev/null
if [ -n "$(git status --porcelain 2>/dev/null)" ]; then
  echo "dist.sh: the tree has changes that are not committed; the artefacts are not those of commit $(git rev-parse --short HEAD)" >&2
fi
jobs=$(nproc)

# The Linux package, from a build of nothing else (Release: linked stripped, so
# there is no debug package beside it).
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)
rm -rf build-release/package
mkdir -p dist
rm -f dist/kagiroku_*.deb dist/KagiRoku-*.zip dist/SHA256SUMS
cpack -G DEB --config build-release/CPackConfig.cmake -B build-release/package >build-release/cpack.log 2>&1 ||
  { cat build-release/cpack.log; exit 1; }
cp build-release/package/kagiroku_"$version"_*.deb dist/

# The Windows zip.
cmake --preset release-windows >/dev/null
cmake --build --preset release-windows -j "$jobs" >/dev/null
pack build-release-win "dist/KagiRoku-$version.zip" >/dev/null

(cd dist && sha256sum -- kagiroku_"$version"_*.deb "KagiRoku-$version.zip" > SHA256SUMS)
echo "dist/ (commit $(git rev-parse --short HEAD 2>/dev/null || echo '?'), SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH):"
(cd dist && cat SHA256SUMS)
