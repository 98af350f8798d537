#!/usr/bin/env bash
# The main job: one HotSync as a user runs it, end to end. It builds what is missing, serves the
# news site of examples/ on a loopback port, installs a stand-in Palm desktop in a work folder,
# registers the conduit with it, puts the loopback site into the handheld's configuration record,
# runs a HotSync and shows the HotSync log and the records written. The work folder is kept: run
# again, the HotSync finds the data stamp unchanged and keeps the news.
#
#   scripts/demo.sh [--windows] [WORK_FOLDER]
#
# WORK_FOLDER is build/demo (build/demo-win32 with --windows) by default. --windows runs the
# Windows target (host, conduit and Palm libraries) under Wine instead of the Linux twin.
# KVR_DEMO_BUILD names a build folder made ready beforehand (built, with its Wine prefix for
# --windows), which is then taken as it stands: nothing is installed or built.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

target=linux
if [ "${1:-}" = "--windows" ]; then
  target=win32
  shift
fi
case "${1:-}" in
  -h | --help)
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
esac
# The conduit shows its wait window during the HotSync: under Wine a window needs a display.
if [ $target = win32 ] && [ -z "${DISPLAY:-}" ] && [ -z "${KVR_DEMO_DISPLAY:-}" ]; then
  if [ -z "${KVR_DEMO_BUILD:-}" ]; then ./scripts/setup.sh; fi
  export KVR_DEMO_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --windows "$@"
fi
work=$(realpath -m "${1:-$root/build/demo$([ $target = win32 ] && echo -win32)}")

if [ -n "${KVR_DEMO_BUILD:-}" ]; then
  build=$(realpath "$KVR_DEMO_BUILD")
else
  build=$root/build/$target
  ./scripts/setup.sh

  echo "== Building the $target target (what is missing)"
  options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if [ $target = win32 ]; then options+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"); fi
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
  fi
  cmake --build "$build" --parallel "$(nproc)" --target CondKavoraVuzoz hotsync
  if [ $target = win32 ]; then ./scripts/wine-prefix.sh "$build/wineprefix"; fi
fi

if [ $target = win32 ]; then
  export KVR_WINEPREFIX=$build/wineprefix
  host_program=hotsync.exe
  conduit=$build/bin/CondKavoraVuzoz.dll
  # The Windows programs write code page 1252; the terminal reads UTF-8.
  run() { "$root/cmake/wine-run.sh" "$@" | iconv -f CP1252 -t UTF-8; }
  # Wine's drive Z: is the Linux root.
  path() { echo "Z:${1//\//\\}"; }
else
  # The Linux twin's registry stand-in lives in the work folder, so that the demo leaves the
  # user's own alone.
  export KVR_REGISTRY=$work/registry.txt
  host_program=hotsync
  conduit=$build/bin/CondKavoraVuzoz.so
  run() { "$@"; }
  path() { echo "$1"; }
fi
desktop=$work/desktop
handheld=$work/handheld
mkdir -p "$work"

echo "== Serving examples/ on a loopback port"
state=$work/http
rm -rf "$work/site"
mkdir -p "$work/site/noticiasPalm"
cp -r examples/. "$work/site/noticiasPalm/"
python3 tests/support/http_server.py start --state "$state" --root "$work/site"
trap 'python3 "$root/tests/support/http_server.py" stop --state "$state" || true' EXIT
site="http://127.0.0.1:$(cat "$state/port")/noticiasPalm"
# The structure file names the base URL of the news: this server's. The file stays CP1252/CRLF.
LC_ALL=C sed -i "s|^Site=.*\r\$|Site=$site\r|" "$work/site/noticiasPalm/Estrut.txt"
echo "$site"

echo "== Installing a Palm desktop in $desktop"
run "$build/palmdesktop/$host_program" install "$(path "$desktop")"

echo "== Registering the conduit"
if grep -qx '\[KVRA\]' "$desktop/Conduits.ini" 2>/dev/null; then
  echo "already registered"
else
  run "$desktop/$host_program" register "$(path "$conduit")" ||
    { echo "demo: the conduit could not be registered (see above)" >&2; exit 1; }
fi

echo "== The handheld's configuration names the loopback site"
python3 scripts/demo-site.py "$handheld" "$site"

echo "== HotSync"
run "$desktop/$host_program" sync --handheld "$(path "$handheld")"

echo "== The handheld's records"
run "$desktop/$host_program" show --handheld "$(path "$handheld")"

if [ -n "${KVR_DEMO_DISPLAY:-}" ]; then
  # Let Wine finish before the virtual display that this script started goes away.
  WINEPREFIX=$KVR_WINEPREFIX wineserver -w
fi
