#!/usr/bin/env bash
# Builds the fuzz harnesses of fuzz/ with clang in build/fuzz and runs all of them side by side,
# each for SECONDS seconds (30 by default):
#
#   scripts/fuzz.sh [--jobs N] [SECONDS]     --jobs N builds N at a time (all processors)
#
# Each harness starts from its seed corpus (fuzz/corpus/NAME, left as it is) and the inputs it
# found in earlier runs (build/fuzz/corpus/NAME, where it adds new ones). An input that makes a
# harness fail is kept in build/fuzz/artifacts/NAME/ and the run ends with the harness's log;
# run the harness on that file alone to see it again: build/fuzz/bin/fuzz_NAME FILE
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=30
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) jobs=${2:-}; shift 2 || shift ;;
    --jobs=*) jobs=${1#*=}; shift ;;
    *) seconds=$1; shift ;;
  esac
done
if ! [[ $jobs =~ ^[1-9][0-9]*$ && $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "Usage: scripts/fuzz.sh [--jobs N] [SECONDS]" >&2
  exit 2
fi
build=build/fuzz
harnesses=(ini codec pdb)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVR_FUZZ=ON -DKVR_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target fuzzers

pids=()
for name in "${harnesses[@]}"; do
  mkdir -p "$build/corpus/$name" "$build/artifacts/$name"
  "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name/" "$build/corpus/$name" "fuzz/corpus/$name" \
    >"$build/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!harnesses[@]}"; do
  name=${harnesses[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz_$name: $(grep -a -m1 -o 'stat::number_of_executed_units: [0-9]*' \
      "$build/$name.log" | cut -d' ' -f2) inputs in ${seconds} s, nothing found"
  else
    failed=1
    echo "fuzz_$name FAILED; its log ($build/$name.log) ends:"
    tail -n 40 "$build/$name.log"
  fi
done
exit "$failed"
