#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix of the build folder (KVR_WINEPREFIX, or
# ./wineprefix below the current folder), quietly and without Mono or Gecko prompts.
set -euo pipefail
export WINEPREFIX="${KVR_WINEPREFIX:-$PWD/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
export WINEARCH=win32
exec wine "$@"
