#!/usr/bin/env bash
# Builds both targets and runs every test of both.
#
#   scripts/test.sh [--jobs N]
#   scripts/test.sh --help
#
# Installs what is missing (scripts/setup.sh), checks the layout of the C++ sources against
# .clang-format and their includes against the layers (scripts/check-layers.py), then builds and
# tests, each stage after the other: the Linux twin natively (build/linux) and under
# AddressSanitizer and UndefinedBehaviorSanitizer (build/asan), each fuzz harness for 30 seconds
# (scripts/fuzz.sh, build/fuzz), and the Windows target under Wine, on a virtual display
# (build/win32, its tests in the Wine prefix build/win32/wineprefix). The Windows tests make the
# package CondKavoraVuzoz-<version>-win32.zip and run against what it holds.
#
#   --jobs N   builds and tests N at a time (all processors by default)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# The usage is the comment at the top of this script.
usage() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; }
refuse() {
  echo "test.sh: $1" >&2
  echo "Usage: scripts/test.sh [--jobs N]" >&2
  exit 2
}

jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --jobs) [ $# -ge 2 ] || refuse "--jobs needs a number"; jobs=$2; shift 2 ;;
    --jobs=*) jobs=${1#*=}; shift ;;
    *) refuse "unknown option \"$1\"" ;;
  esac
done
[[ $jobs =~ ^[1-9][0-9]*$ ]] || refuse "--jobs needs a number, not \"$jobs\""

build() {  # folder, cmake options...
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
}

stage_setup() {
  ./scripts/setup.sh
}

stage_format() {
  echo "== Layout of the sources (clang-format)"
  find . \( -path ./build -o -path './build-*' -o -path ./work -o -path ./.git \) -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 -r clang-format --dry-run -Werror
}

stage_layers() {
  echo "== Includes against the layers"
  python3 scripts/check-layers.py
}

stage_linux() {
  echo "== Linux"
  build build/linux -DCMAKE_BUILD_TYPE=RelWithDebInfo
  ctest --test-dir build/linux --output-on-failure --parallel "$jobs"
}

stage_asan() {
  echo "== Linux, sanitizers"
  build build/asan -DCMAKE_BUILD_TYPE=Debug -DKVR_SANITIZE=ON -DKVR_BENCHMARKS=OFF
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan --output-on-failure --parallel "$jobs"
}

stage_fuzz() {
  echo "== Linux, fuzzing"
  ./scripts/fuzz.sh --jobs "$jobs" 30
}

stage_windows() {
  echo "== Windows (Wine)"
  # The configuration that ships: the package is made from this build.
  build build/win32 -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
  ./scripts/wine-prefix.sh "$root/build/win32/wineprefix"
  KVR_WINEPREFIX="$root/build/win32/wineprefix" xvfb-run -a -s "-screen 0 1024x768x24" \
    ctest --test-dir build/win32 --output-on-failure --parallel "$jobs"
}

stage_setup
stage_format
stage_layers
stage_linux
stage_asan
stage_fuzz
stage_windows
