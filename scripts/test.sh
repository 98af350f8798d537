#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test of both: the Linux twin
# natively and under AddressSanitizer and UndefinedBehaviorSanitizer, each fuzz harness for 30
# seconds, the Windows target under Wine (with a virtual display for its windows).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

./scripts/setup.sh

build() {  # folder, cmake options...
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
}

echo "== Linux"
build build/linux -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build/linux --output-on-failure --parallel "$jobs"

echo "== Linux, sanitizers"
build build/asan -DCMAKE_BUILD_TYPE=Debug -DKVR_SANITIZE=ON -DKVR_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure --parallel "$jobs"

echo "== Linux, fuzzing"
./scripts/fuzz.sh 30

echo "== Windows (Wine)"
build build/win32 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
./scripts/wine-prefix.sh "$root/build/win32/wineprefix"
KVR_WINEPREFIX="$root/build/win32/wineprefix" xvfb-run -a -s "-screen 0 1024x768x24" \
  ctest --test-dir build/win32 --output-on-failure --parallel "$jobs"
