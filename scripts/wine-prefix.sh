#!/usr/bin/env bash
# Creates the Wine prefix of a build folder once and waits until Wine has settled, so that
# tests started in parallel do not race to create it.
set -euo pipefail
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
wineserver -w
