#!/usr/bin/env bash
# Creates the Wine prefix of a build folder once and waits until Wine has settled, so that
# tests started in parallel do not race to create it.
set -euo pipefail
prefix=$1
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" WINEARCH=win32
if [ ! -f "$prefix/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
fi
wineserver -w
