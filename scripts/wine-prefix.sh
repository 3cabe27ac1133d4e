#!/usr/bin/env bash
# Makes the Wine prefix once (before tests start Wine in parallel) and gives it
# the Marlett font, which draws the title bar's buttons; Debian ships that font
# apart from Wine (fonts-wine) and Wine does not find it there by itself.
set -euo pipefail
export LANG=ja_JP.UTF-8 WINEDEBUG=-all
prefix=${WINEPREFIX:-$HOME/.wine}
[ -d "$prefix/drive_c/windows" ] || wineboot -i >/dev/null 2>&1 || true
fonts="$prefix/drive_c/windows/Fonts"
if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ]; then
  cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
fi
