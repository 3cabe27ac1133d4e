#!/usr/bin/env bash
# The Windows release zip, packed by scripts/dist.sh from this build folder:
#  - exactly KagiRoku.exe, UNLHA32.DLL, README-ja.txt, README-en.txt and
#    LICENSE.txt;
#  - both binaries stripped (no symbols, no debug sections), the library still
#    loading and answering;
#  - both with version information from the project's version, read through
#    Windows' own version API under Wine;
#  - the read-mes and LICENSE.txt with CRLF lines, the Japanese read-me in
#    Shift-JIS, the English one and the licence in ASCII; each read-me names
#    the version, the supported Windows, Wine, format 1's 2 GiB limit, what
#    each format protects against, the licence, and the other read-me;
#  - the same bytes from every packing of one build: entries in a fixed order,
#    with SOURCE_DATE_EPOCH's time, and no owner or time fields beside it,
#    whatever the umask and time zone; the programs' PE time stamps 0 as
#    linked and SOURCE_DATE_EPOCH in the zip.
#
#   zip-test.sh BUILD_DIR VERSION_INFO_EXE VERSION
set -uo pipefail
here=$(dirname "$(realpath "$0")")
root=$(realpath "$here/../..")
build=$(realpath "$1")
tool=$(realpath "$2")
version=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

bash "$root/scripts/dist.sh" --pack "$build" "$tmp/KagiRoku.zip" >/dev/null || { echo "FAIL: dist.sh --pack"; exit 1; }
(cd "$tmp" && cmake -E tar xf KagiRoku.zip) || { echo "FAIL: the zip does not unpack"; exit 1; }
dir=$tmp/KagiRoku
listing=$(cd "$tmp" && find KagiRoku -type f | LC_ALL=C sort | tr '\n' ' ')
[ "$listing" = "KagiRoku/KagiRoku.exe KagiRoku/LICENSE.txt KagiRoku/README-en.txt KagiRoku/README-ja.txt KagiRoku/UNLHA32.DLL " ] ||
    fail "the zip holds: $listing"

# --- stripped ------------------------------------------------------------------
for f in KagiRoku.exe UNLHA32.DLL; do
    [ -f "$dir/$f" ] || continue
    if i686-w64-mingw32-objdump -h "$dir/$f" | grep -q '\.debug_'; then fail "$f has debug sections"; fi
    symbols=$(i686-w64-mingw32-objdump -t "$dir/$f" | grep -c '^\[ *[0-9]*\]')
    [ "$symbols" -eq 0 ] || fail "$f keeps $symbols symbols"
    echo "$f: $(stat -c %s "$build/bin/$f") bytes as built, $(stat -c %s "$dir/$f") in the zip"
done

# --- version information -------------------------------------------------------
IFS=. read -r major minor _ <<<"$version"
check_version_info() {  # FILE TYPE
    local info
    info=$(cd "$dir" && "$root/scripts/wine-run.sh" "$tool" "$1" 2>/dev/null | tr -d '\r')
    local expected=("FILEVERSION $major.$minor.0.0" "PRODUCTVERSION $major.$minor.0.0" "FILETYPE $2"
                    "FileVersion=$version" "ProductVersion=$version" "ProductName=KagiRoku"
                    "OriginalFilename=$1" "CompanyName=KagiRoku developers")
    for line in "${expected[@]}"; do
        grep -qxF "$line" <<<"$info" || fail "$1: no '$line' in its version information:"$'\n'"$info"
    done
    grep -qE '^LegalCopyright=Copyright \(C\) [0-9]{4} KagiRoku developers\. MIT License\.$' <<<"$info" ||
        fail "$1: no copyright and licence in its version information:"$'\n'"$info"
    [ "$2" != dll ] || grep -qE '^UnlhaGetVersion=[1-9]' <<<"$info" ||
        fail "$1 does not load or answer once stripped:"$'\n'"$info"
}
check_version_info KagiRoku.exe app
check_version_info UNLHA32.DLL dll

# --- the read-me and the licence -------------------------------------------------
for f in README-ja.txt README-en.txt LICENSE.txt; do
    lines=$(wc -l <"$dir/$f")
    crlf=$(grep -c $'\r$' "$dir/$f")
    [ "$lines" -gt 0 ] && [ "$lines" -eq "$crlf" ] || fail "$f: $crlf of $lines lines end in CRLF"
done
for f in README-en.txt LICENSE.txt; do
    if LC_ALL=C grep -q '[^ -~'$'\r'']' "$dir/$f"; then fail "$f holds more than printable ASCII"; fi
done
# check_facts FILE TEXT FACT...
check_facts() {
    local file=$1 text=$2 fact
    shift 2
    for fact in "$@"; do
        grep -qF "$fact" <<<"$text" || fail "$file does not say '$fact'"
    done
}
readme=$(iconv -f CP932 -t UTF-8 "$dir/README-ja.txt" | tr -d '\r') || fail "README-ja.txt is not Shift-JIS"
facts=("KagiRoku（鍵録） $version"       # the version
       "Windows 7、8.1、10、11"          # supported Windows
       "Wine でも動作します"
       "2 GiB 未満"                      # format 1's limit
       "難読化"                          # format 1 only obscures
       "書き換えも検出しません"          # and authenticates nothing
       "AES-256-GCM"                     # format 2
       "切り詰めも検出して"              # and is tamper-evident
       "MIT ライセンス"
       "KagiRoku.exe /unregister"        # how to take the Explorer entries away
       "README-en.txt  同じ内容の英語版")
check_facts README-ja.txt "$readme" "${facts[@]}"
readme=$(tr -d '\r' <"$dir/README-en.txt")
facts=("KagiRoku $version"
       "Windows 7, 8.1, 10 and 11"
       "runs under Wine"
       "under 2 GiB only"
       "only obscures"
       "it detects no"
       "AES-256-GCM"
       "a cut-off"
       "MIT License"
       "KagiRoku.exe /unregister"
       "README-ja.txt   the same in Japanese")
check_facts README-en.txt "$readme" "${facts[@]}"
head -1 "$dir/LICENSE.txt" | grep -qx $'MIT License\r' || fail "LICENSE.txt is not the MIT licence"

# --- reproducible ----------------------------------------------------------------
epoch=1700000000  # 2023-11-14 22:13:20 UTC
SOURCE_DATE_EPOCH=$epoch bash "$root/scripts/dist.sh" --pack "$build" "$tmp/first.zip" >/dev/null &&
    (umask 077 && SOURCE_DATE_EPOCH=$epoch TZ=Asia/Tokyo bash "$root/scripts/dist.sh" --pack "$build" "$tmp/second.zip" >/dev/null) ||
    fail "dist.sh --pack with SOURCE_DATE_EPOCH"
cmp -s "$tmp/first.zip" "$tmp/second.zip" || fail "two packings of one build differ"
entries=$(zipinfo -1 "$tmp/first.zip" | tr '\n' ' ')
[ "$entries" = "KagiRoku/ KagiRoku/KagiRoku.exe KagiRoku/UNLHA32.DLL KagiRoku/README-ja.txt KagiRoku/README-en.txt KagiRoku/LICENSE.txt " ] ||
    fail "the zip's entries, in order: $entries"
times=$(TZ=UTC zipinfo -T -s "$tmp/first.zip" | grep -o ' [0-9]\{8\}\.[0-9]\{6\} ' | sort -u | tr -d ' ')
[ "$times" = 20231114.221320 ] || fail "the zip's entries' times, not SOURCE_DATE_EPOCH's: $times"
extra=$(zipinfo -v "$tmp/first.zip" | grep -E 'length of extra field: +[1-9]')
[ -z "$extra" ] || fail "the zip's entries have extra fields (owners, times):"$'\n'"$extra"
# No link time in the programs: linked, their PE time stamp is 0; stripped for
# the zip (strip writes a time stamp), SOURCE_DATE_EPOCH.
pe_stamp() { TZ=UTC date -d "$(i686-w64-mingw32-objdump -p "$1" | awk -F'\t+' '$1 == "Time/Date" { print $2; exit }')" +%s; }
mkdir "$tmp/first" && (cd "$tmp/first" && unzip -q ../first.zip) || fail "the packed zip does not unpack"
for f in KagiRoku.exe UNLHA32.DLL; do
    [ "$(pe_stamp "$build/bin/$f")" = 0 ] || fail "$f is linked with the time stamp $(pe_stamp "$build/bin/$f"), not 0"
    [ "$(pe_stamp "$tmp/first/KagiRoku/$f")" = "$epoch" ] ||
        fail "$f in the zip has the time stamp $(pe_stamp "$tmp/first/KagiRoku/$f"), not SOURCE_DATE_EPOCH's $epoch"
done
exit $status
