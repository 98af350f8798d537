#!/usr/bin/env bash
# Makes a Wine prefix ready once and waits until Wine has settled, so that programs started in
# parallel do not race to create it.
#
#   scripts/wine-prefix.sh PREFIX
set -euo pipefail
if [ $# -ne 1 ] || [ "${1:0:1}" = "-" ]; then
  echo "Usage: scripts/wine-prefix.sh PREFIX" >&2
  exit 2
fi
prefix=$1
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" WINEARCH=win32
if [ ! -f "$prefix/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
fi
# There is no window manager (as under Xvfb): Wine draws the windows' frames and captions
# itself, and does not wait for a window manager to map or withdraw them.
for setting in Decorated Managed; do
  if ! grep -q "\"$setting\"=\"N\"" "$prefix/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v "$setting" /d N /f >/dev/null 2>&1 || true
  fi
done
# Wine's own fonts (Debian's fonts-wine), which this Wine does not find by itself: "MS Sans
# Serif" and "Tahoma" as Windows has them, and "Marlett" for the buttons of a window's caption.
# Without them every font of a form falls to Liberation Sans or DejaVu Sans.
fonts="$prefix/drive_c/windows/Fonts"
mkdir -p "$fonts"
for font in /usr/share/wine/fonts/*; do
  [ -e "$fonts/$(basename "$font")" ] || ln -s "$font" "$fonts/"
done
wineserver -w
