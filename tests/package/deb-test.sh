#!/usr/bin/env bash
# Builds the .deb from a build folder, unpacks it into a throw-away root and
# uses the program installed there, as a user who cannot write to the
# program's folders: it finds its LHA library through its run path (a round
# trip with -z and --extract), needs nothing beside itself to write (a format-1
# self-decrypting container), and its version, man page, completions and
# licence are in place. Checks the package's fields, that lintian finds no
# error or warning in it and hardening-check nothing missing in its binaries,
# that it has no maintainer scripts and that dpkg removes it without a trace,
# and that its binaries are stripped, with their debug information in the
# dbgsym package when the build has any. Then installs by hand under
# /usr/local (zsh's completion in site-functions there) and uninstalls.
#
#   deb-test.sh BUILD_DIR VERSION
set -uo pipefail
source_dir=$(realpath "$(dirname "$0")/../..")
build=$(realpath "$1")
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

# --- the package ---------------------------------------------------------------
# Made as dpkg-buildpackage makes packages: CPack takes the modes from the disk.
umask 022
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    echo "FAIL: cpack could not make the package"
    exit 1
fi
deb=$(echo "$tmp"/pkg/kagiroku_"$version"_*.deb)
ddeb=$(echo "$tmp"/pkg/kagiroku-dbgsym_"$version"_*.ddeb)
[ -f "$deb" ] || { ls "$tmp/pkg"; echo "FAIL: no kagiroku_${version}_*.deb"; exit 1; }
# A build with debug information (RelWithDebInfo, Debug) gets a dbgsym package;
# a Release build links its binaries stripped and has none.
with_debug=0
if readelf -SW "$build/bin/kagiroku" | grep -q '\.debug_info'; then with_debug=1; fi
if [ "$with_debug" = 1 ] && [ ! -f "$ddeb" ]; then fail "no kagiroku-dbgsym_${version}_*.ddeb"; fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kagiroku ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer is no 'name <address>': $(field Maintainer)"
# Computed by dpkg-shlibdeps from what the binaries link.
for dependency in libc6 libssl3 libstdc++6; do
    [[ ,$(field Depends), =~ [,\ ]"$dependency"[\ ,] ]] || fail "Depends lacks $dependency: $(field Depends)"
done
description=$(field Description)
[ "$(echo "$description" | wc -l)" -gt 1 ] || fail "Description has no long text: $description"

# --- what Debian's tools say ---------------------------------------------------
# lintian: no error, no warning (its informational tags are shown on a failure, not failed on).
lintian_report=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) ||
    fail "lintian finds errors or warnings in the package:"$'\n'"$lintian_report"
# No maintainer scripts: nothing runs on install or removal, and nothing stays.
control_members=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | LC_ALL=C sort | tr '\n' ' ')
[ "$control_members" = "control md5sums " ] || fail "the package's control members: $control_members"

# --- the files -----------------------------------------------------------------
root=$tmp/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
for f in usr/bin/kagiroku usr/lib/kagiroku/libunlha32.so usr/share/man/man1/kagiroku.1.gz \
         usr/share/bash-completion/completions/kagiroku usr/share/zsh/vendor-completions/_kagiroku \
         usr/share/doc/kagiroku/README.md usr/share/doc/kagiroku/copyright usr/share/kagiroku/words.txt; do
    [ -f "$root/$f" ] || fail "the package has no /$f"
done
# The copyright in Debian's machine-readable form, its licence text LICENSE's.
copyright=$root/usr/share/doc/kagiroku/copyright
[ "$(head -1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file is not in the machine-readable form: $(head -1 "$copyright")"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
# The word list's notice, whole.
words_notice=$(sed '1,/^License: CC-BY-3.0$/d' "$copyright" | sed '1,/^License: CC-BY-3.0$/d' | sed '/^$/,$d' | sed 's/^ //; s/^\.$//')
[ "$words_notice" = "$(sed 's/[ \t]*$//' "$source_dir/cli/words/COPYRIGHT.eff" | sed 's/^[ \t]*$//')" ] ||
    fail "the copyright file does not carry the word list's notice"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")" "$copyright" ||
    fail "the copyright file does not name LICENSE's holder"
licence_text=$(sed '1,/^License: Expat$/d' "$copyright" | sed '1,/^License: Expat$/d' | sed '/^$/,$d' | sed 's/^ //; s/^\.$//')
[ "$licence_text" = "$(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE")" ] ||
    fail "the copyright file's licence text is not LICENSE's:"$'\n'"$licence_text"
zcat "$root/usr/share/doc/kagiroku/changelog.gz" | head -1 | grep -q "^kagiroku ($version) " ||
    fail "the changelog's first entry is not version $version"
[ ! -e "$root/usr/bin/libunlha32.so" ] || fail "the LHA library is beside the program, so its run path goes untested"

# Hardened: PIE, stack protector, fortified libc calls, full RELRO, BIND_NOW.
# Its control-flow check is left out: it looks for the IBT and SHSTK property
# note, which the linker keeps only if every object has it, and Debian 12's C
# start files (crt1.o, crti.o) carry none, so even an empty program built with
# -fcf-protection fails it. Stack clash protection it reports as "unknown"
# unless some function's frame is large enough to need a probing loop; that
# every part was compiled with it (and with -fcf-protection) the debug
# information says below.
hardening_report=$(hardening-check --nocfprotection "$root/usr/bin/kagiroku" "$root/usr/lib/kagiroku/libunlha32.so" 2>&1) ||
    fail "hardening-check:"$'\n'"$hardening_report"

# Stripped, and the debug information of each binary in the dbgsym package.
dpkg-deb -x "$ddeb" "$tmp/dbgsym" 2>/dev/null
for f in usr/bin/kagiroku usr/lib/kagiroku/libunlha32.so; do
    sections=$(readelf -SW "$root/$f")
    if grep -qE '\.debug_|\.symtab' <<<"$sections"; then fail "/$f is not stripped"; fi
    [ "$with_debug" = 1 ] || continue
    id=$(readelf -n "$root/$f" | sed -n 's/.*Build ID: *//p')
    debug=$tmp/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    [ -n "$id" ] && readelf -SW "$debug" 2>/dev/null | grep -q '\.debug_info' ||
        fail "the dbgsym package has no debug information for /$f (build id '$id')"
    unprotected=$(readelf --debug-dump=info "$debug" 2>/dev/null | grep 'DW_AT_producer' |
        grep -vE -- '-fstack-clash-protection.* -fcf-protection' | sort -u)
    [ -z "$unprotected" ] || fail "/$f has parts compiled without stack clash or control-flow protection:"$'\n'"$unprotected"
done

# --- the installed program -----------------------------------------------------
# Run as a user who cannot write to the unpacked /usr, with nothing pointing at
# the build folder.
work=$tmp/work
mkdir "$work"
if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$work"
    as_user() { (cd "$work" && setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin "$@"); }
else
    chmod -R a-w "$root/usr"
    trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
    as_user() { (cd "$work" && env -i PATH=/usr/bin:/bin "$@"); }
fi
kagiroku=$root/usr/bin/kagiroku

[ "$(as_user "$kagiroku" --version)" = "kagiroku $version" ] || fail "the installed kagiroku --version: $(as_user "$kagiroku" --version 2>&1)"
# genpass --words finds the word list installed with the program.
as_user "$kagiroku" genpass --words 6 2>/dev/null | grep -qE '^[a-z]{1,9}(-[a-z]{1,9}){5,9}$' ||
    fail "the installed kagiroku genpass --words 6: $(as_user "$kagiroku" genpass --words 6 2>&1)"

as_user sh -c 'seq 1 30000 > notes.txt && head -c 70000 /dev/urandom > data.bin && echo "correct horse" > pw' ||
    fail "cannot write in the work folder"
# Compressed (the LHA library through the run path), then restored and extracted elsewhere.
as_user "$kagiroku" encrypt -z --kdf-cost 10 --password-file pw -o notes.k notes.txt ||
    fail "encrypt -z with the installed program"
as_user sh -c 'mkdir out && mv notes.k out/' &&
    as_user "$kagiroku" decrypt --extract --password-file pw out/notes.k ||
    fail "decrypt --extract with the installed program"
cmp -s "$work/notes.txt" "$work/out/notes.txt" || fail "the round trip with -z did not give notes.txt back"
# A format-1 self-decrypting container, from a program whose folder is not writable.
as_user "$kagiroku" encrypt --format 1 -x --password-file pw data.bin || fail "encrypt --format 1 -x with the installed program"
as_user sh -c 'mkdir exe && mv data.exe exe/' &&
    as_user "$kagiroku" decrypt --password-file pw exe/data.exe || fail "decrypt of the self-decrypting container"
cmp -s "$work/data.bin" "$work/exe/data.bin" || fail "the round trip with --format 1 -x did not give data.bin back"

# The man page formats, and the bash completion loads.
man_text=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/kagiroku.1.gz" 2>&1) || fail "man -l: $man_text"
grep -q 'kagiroku encrypt' <<<"$man_text" || fail "the man page shows no 'kagiroku encrypt'"
bash --norc -c 'source "$1" && complete -p kagiroku' bash "$root/usr/share/bash-completion/completions/kagiroku" \
    >/dev/null || fail "the bash completion does not load"

# --- dpkg: install, remove, purge ------------------------------------------------
# In a root of its own with an empty package database (so without the
# dependencies), as root or not: removed, the package is gone at once (no
# state "config-files" waiting for a purge) and so are all its files.
dpkg_root=$tmp/dpkg-root
mkdir -p "$dpkg_root"/var/lib/dpkg/{info,updates,triggers}
touch "$dpkg_root/var/lib/dpkg/status"
in_dpkg_root() { dpkg --root="$dpkg_root" --log="$tmp/dpkg.log" --force-depends --force-not-root "$@" >"$tmp/dpkg.out" 2>&1 ||
                     { cat "$tmp/dpkg.out"; return 1; }; }
package_state() { dpkg-query --admindir="$dpkg_root/var/lib/dpkg" -W -f='${db:Status-Abbrev}' kagiroku 2>/dev/null | tr -d ' '; }
in_dpkg_root -i "$deb" || fail "dpkg -i"
[ "$(package_state)" = ii ] || fail "installed, the package's state is '$(package_state)'"
[ -x "$dpkg_root/usr/bin/kagiroku" ] || fail "dpkg -i installed no /usr/bin/kagiroku"
in_dpkg_root -r kagiroku || fail "dpkg -r"
[ -z "$(package_state)" ] || fail "removed, the package is still known to dpkg, in state '$(package_state)'"
left=$(cd "$dpkg_root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg*')
[ -z "$left" ] || fail "dpkg -r left: $left"
in_dpkg_root --purge kagiroku || fail "dpkg --purge after removal"

# --- installed by hand under /usr/local, and uninstalled ----------------------------
# The install writes its manifest into the build folder; a developer's own is kept.
manifest=$build/install_manifest.txt
[ ! -f "$manifest" ] || cp -p "$manifest" "$tmp/manifest.saved"
stage=$tmp/stage
if DESTDIR=$stage cmake --install "$build" --prefix /usr/local >"$tmp/install.log" 2>&1; then
    for f in bin/kagiroku lib/kagiroku/libunlha32.so share/man/man1/kagiroku.1.gz \
             share/bash-completion/completions/kagiroku share/zsh/site-functions/_kagiroku share/kagiroku/words.txt; do
        [ -f "$stage/usr/local/$f" ] || fail "the install under /usr/local has no $f"
    done
    [ ! -e "$stage/usr/local/share/zsh/vendor-completions" ] || fail "the install under /usr/local has a zsh vendor-completions folder"
    if DESTDIR=$stage cmake -P "$source_dir/cmake/Uninstall.cmake" "$manifest" >"$tmp/uninstall.log" 2>&1; then
        left=$(cd "$stage" && find . -type f; find . -type d -name kagiroku)
        [ -z "$left" ] || fail "the uninstall left: $left"
    else
        cat "$tmp/uninstall.log"
        fail "the uninstall failed"
    fi
else
    cat "$tmp/install.log"
    fail "cmake --install --prefix /usr/local"
fi
if [ -f "$tmp/manifest.saved" ]; then cp -p "$tmp/manifest.saved" "$manifest"; else rm -f "$manifest"; fi

[ "$status" -eq 0 ] && echo "ok $(basename "$deb"): $(stat -c %s "$deb") bytes"
exit $status
