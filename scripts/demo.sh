#!/usr/bin/env bash
# The main job: one HotSync as a user runs it, end to end.
#
#   scripts/demo.sh [--windows] [--site URL] [WORK_FOLDER]
#   scripts/demo.sh --help
#
# Builds what is missing, serves the news site of examples/ on a loopback port, installs a
# stand-in Palm desktop in the work folder, registers the conduit with it, writes the site into
# the handheld's configuration record, runs a HotSync and shows the records written. The HotSync
# log shows its entries as they are written. The work folder is kept: run again, the HotSync
# finds the data stamp unchanged and keeps the news.
#
#   --windows    the Windows target (host program, conduit and Palm libraries) under Wine, in a
#                Wine prefix of the work folder's own, on a virtual display when there is none
#   --site URL   the base URL of a real news service, in place of the loopback site of examples/
#   WORK_FOLDER  build/demo (build/demo-win32 with --windows) by default; it holds desktop/ (the
#                Palm desktop), handheld/ (the handheld's .pdb files), site/ and http/ (the
#                served copy of examples/ and the server's state), and the registry: registry.txt
#                on Linux, wineprefix/ under Wine
#
# KVR_DEMO_BUILD names a build folder made ready beforehand (built), which is then taken as it
# stands: nothing is installed or built.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# The usage is the comment at the top of this script.
usage() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; }
refuse() {
  echo "demo: $1" >&2
  echo "Usage: scripts/demo.sh [--windows] [--site URL] [WORK_FOLDER]" >&2
  exit 2
}

original=("$@")
target=linux
site=""
work=""
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --windows) target=win32; shift ;;
    --site)
      [ $# -ge 2 ] && [ -n "$2" ] || refuse "--site needs a URL"
      site=$2
      shift 2
      ;;
    --site=*)
      site=${1#*=}
      [ -n "$site" ] || refuse "--site needs a URL"
      shift
      ;;
    -*) refuse "unknown option \"$1\"" ;;
    *)
      [ -z "$work" ] || refuse "unexpected argument \"$1\""
      work=$1
      shift
      ;;
  esac
done
work=$(realpath -m "${work:-$root/build/demo$([ $target = win32 ] && echo -win32)}")

# The conduit shows its wait window during the HotSync: under Wine a window needs a display.
if [ $target = win32 ] && [ -z "${DISPLAY:-}" ]; then
  if [ -z "${KVR_DEMO_BUILD:-}" ]; then ./scripts/setup.sh; fi
  export KVR_VIRTUAL_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "${original[@]}"
fi

if [ -n "${KVR_DEMO_BUILD:-}" ]; then
  build=$(realpath "$KVR_DEMO_BUILD")
else
  build=$root/build/$target
  ./scripts/setup.sh

  echo "== Building the $target target (what is missing)"
  # The Windows target is built as it ships (Release), like the test command builds it.
  options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if [ $target = win32 ]; then
    options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake")
  fi
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
  fi
  cmake --build "$build" --parallel "$(nproc)" --target CondKavoraVuzoz hotsync
fi

desktop=$work/desktop
handheld=$work/handheld
mkdir -p "$work"
if [ $target = win32 ]; then
  conduit=$build/bin/CondKavoraVuzoz.dll
  # The host programs under Wine, in the work folder's own prefix, their output in UTF-8.
  hotsync() { "$root/scripts/hotsync-wine" --prefix "$work/wineprefix" --build "$build" "$@"; }
else
  conduit=$build/bin/CondKavoraVuzoz.so
  # The Linux twin's registry stand-in lives in the work folder, so that the demo leaves the
  # user's own alone.
  export KVR_REGISTRY=$work/registry.txt
  hotsync() {
    if [ "$1" = install ]; then "$build/palmdesktop/hotsync" "$@"; else "$desktop/hotsync" "$@"; fi
  }
fi

if [ -z "$site" ]; then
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
fi
echo "$site"

echo "== Installing a Palm desktop in $desktop"
hotsync install "$desktop"

echo "== Registering the conduit"
if grep -qx '\[KVRA\]' "$desktop/Conduits.ini" 2>/dev/null; then
  echo "already registered"
else
  hotsync register "$conduit" ||
    { echo "demo: the conduit could not be registered (see above)" >&2; exit 1; }
fi

echo "== The handheld's configuration names the site"
hotsync handheld-config --handheld "$handheld" --create --site "$site"

echo "== HotSync"
hotsync sync --handheld "$handheld"

echo "== The handheld's records"
hotsync show --handheld "$handheld"

if [ $target = win32 ] && [ -n "${KVR_VIRTUAL_DISPLAY:-}" ]; then
  # Let Wine finish before the virtual display that this script started goes away.
  WINEPREFIX=$work/wineprefix wineserver -w
fi
