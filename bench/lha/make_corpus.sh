#!/usr/bin/env bash
# Writes a text corpus of exactly SIZE bytes (default 50,000,000) to OUT: manual pages
# (decompressed) and C headers from this machine, taken alternately in sorted order, a batch
# of files at a time.
#   make_corpus.sh OUT [SIZE]
set -euo pipefail
out=$1
size=${2:-50000000}
export LC_ALL=C

mapfile -t pages < <(find /usr/share/man -type f -name '*.gz' | sort)
mapfile -t headers < <(find /usr/include -type f -name '*.h' | sort)
{
  batch=40
  for ((i = 0; i < ${#pages[@]} || i < ${#headers[@]}; i += batch)); do
    if [ $i -lt ${#pages[@]} ]; then printf '%s\0' "${pages[@]:i:batch}" | xargs -0 zcat -- 2>/dev/null || true; fi
    if [ $i -lt ${#headers[@]} ]; then printf '%s\0' "${headers[@]:i:batch}" | xargs -0 cat -- 2>/dev/null || true; fi
  done
} | head -c "$size" > "$out"
actual=$(stat -c %s "$out")
if [ "$actual" -ne "$size" ]; then
  echo "make_corpus: only $actual bytes of text found" >&2
  exit 1
fi
