#!/usr/bin/env bash
# Installs every system package the builds and tests need (Debian 12). Idempotent:
# a second run with everything present only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  gcc-multilib
  g++-mingw-w64-i686 binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386 fonts-wine
  dosbox
  xvfb xauth x11-utils imagemagick
  lhasa jlha-utils 7zip
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-vlgothic
  locales
  clang libclang-rt-14-dev clang-format
  libssl-dev openssl hyperfine time python3 python3-cryptography age
  zsh file groff-base dpkg-dev zip unzip
  lintian devscripts
  diceware
)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine runs the Windows build with the Japanese code page (932), and the window's
# tests once more with an English one (1252); Wine names files through the locale.
generate=false
for l in ja_JP en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8\$"; then
    $SUDO sed -i "s/^# *\($l.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$l.UTF-8 UTF-8" /etc/locale.gen || echo "$l.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    generate=true
  fi
done
if $generate; then $SUDO locale-gen >/dev/null; fi
