#!/usr/bin/env bash
# Checks that a commit's release artefacts are reproducible: clones the commit
# twice, at two paths of different lengths, and runs scripts/dist.sh in each,
# one after the other, with a different umask, time zone and locale, and no
# compiler cache; then compares the two dist/ folders byte for byte (the .deb,
# the Windows zip, SHA256SUMS) and the unstripped Windows programs. On a
# difference it names the files and, for a .deb or a zip, the members that
# differ, and keeps both trees (KAGIROKU_REPRODUCE_KEEP=1 keeps them anyway).
#
#   scripts/reproduce.sh [COMMIT]      default: HEAD
#
# Anyone can check a published release the same way: build its commit with
# scripts/dist.sh and compare dist/SHA256SUMS with the published one.
set -euo pipefail
cd "$(dirname "$0")/.."
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
repository=$(git rev-parse --path-format=absolute --git-common-dir)

work=$(mktemp -d "${TMPDIR:-/tmp}/kagiroku-reproduce.XXXXXX")
keep=${KAGIROKU_REPRODUCE_KEEP:-0}
cleanup() { [ "$keep" = 1 ] && echo "reproduce.sh: the trees are in $work" >&2 || rm -rf "$work"; }
trap cleanup EXIT
first=$work/a/kagiroku
second=$work/second-build-in-a-longer-folder/somewhere/else/kagiroku-$commit

# build DIR UMASK TZ LOCALE: a clean clone of the commit, built and packed.
build() {
  local dir=$1 started
  git clone -q --no-checkout "$repository" "$dir"
  git -C "$dir" checkout -q --detach "$commit"
  started=$(date +%s)
  if ! (cd "$dir" && umask "$2" && env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER \
          -u SOURCE_DATE_EPOCH CCACHE_DISABLE=1 TZ="$3" LANG="$4" LC_ALL="$4" \
          bash scripts/dist.sh >"$dir.log" 2>&1); then
    cat "$dir.log"
    echo "reproduce.sh: scripts/dist.sh failed in $dir" >&2
    keep=1
    exit 1
  fi
  echo "built in $dir in $(($(date +%s) - started)) s"
}

echo "reproduce.sh: commit $(git rev-parse --short "$commit"), built twice"
build "$first" 022 UTC C.UTF-8
build "$second" 077 Asia/Tokyo ja_JP.UTF-8

# The two trees' files, side by side.
differences=0
compare() {  # NAME FIRST SECOND
  if cmp -s "$2" "$3"; then return; fi
  differences=$((differences + 1))
  echo "DIFFERENT: $1"
  case $1 in
    *.deb | *.zip)
      for side in a b; do mkdir -p "$work/unpacked-$side"; done
      if [[ $1 == *.deb ]]; then
        dpkg-deb -R "$2" "$work/unpacked-a" && dpkg-deb -R "$3" "$work/unpacked-b"
        dpkg-deb -c "$2" >"$work/listing-a" && dpkg-deb -c "$3" >"$work/listing-b"
        diff "$work/listing-a" "$work/listing-b" | head -20 || true
      else
        (cd "$work/unpacked-a" && unzip -q "$2") && (cd "$work/unpacked-b" && unzip -q "$3")
        diff <(zipinfo -l "$2" | tail -n +2) <(zipinfo -l "$3" | tail -n +2) | head -20 || true
      fi
      diff -rq "$work/unpacked-a" "$work/unpacked-b" || true
      rm -rf "$work/unpacked-a" "$work/unpacked-b"
      ;;
  esac
}
files=$( (cd "$first/dist" && ls) | LC_ALL=C sort)
[ "$files" = "$( (cd "$second/dist" && ls) | LC_ALL=C sort)" ] ||
  { echo "DIFFERENT: the dist/ folders hold other files"; differences=$((differences + 1)); }
for f in $files; do compare "$f" "$first/dist/$f" "$second/dist/$f"; done
for f in KagiRoku.exe UNLHA32.DLL; do
  compare "build-release-win/bin/$f" "$first/build-release-win/bin/$f" "$second/build-release-win/bin/$f"
done

if [ "$differences" -ne 0 ]; then
  keep=1
  echo "reproduce.sh: $differences artefacts differ between two builds of one commit" >&2
  exit 1
fi
echo "reproduce.sh: the same bytes from both builds:"
cat "$first/dist/SHA256SUMS"
