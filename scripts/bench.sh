#!/usr/bin/env bash
# Builds both targets and runs every benchmark of bench/ on each: the Linux twin natively and the
# Windows target under Wine (on a virtual display, for the wait window of the HotSync), against
# one loopback HTTP server. Each figure is a ratio against its floor, measured side by side in
# one process; the table of all of them, with the comparisons between the two targets, is
# written to build/bench/table.md and shown.
#
#   scripts/bench.sh [linux|wine]...   (both targets when none is named; the table keeps the
#                                       figures of the last run of a target not named)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=6
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(linux wine); fi

./scripts/setup.sh

out=$root/build/bench
mkdir -p "$out"
programs=(bench_ini bench_pdb bench_tables bench_hotsync)

build() {  # folder, cmake options...
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs" --target "${programs[@]}" >/dev/null
}

state=$out/http-server
python3 tests/support/http_server.py start --state "$state"
# The server goes, and with it the files it served and the benchmarks' folders (some gigabytes);
# the figures and the table stay.
finish() {
  python3 tests/support/http_server.py stop --state "$state" || true
  rm -rf "$state" "$out/linux" "$out/wine"
  # The news run's saved copies, beside the HotSync benchmark's programs.
  rm -f "$root"/build/linux/bin/Cof*.qzt "$root"/build/win32/bin/Cof*.qzt
}
trap finish EXIT
export KVR_HTTP_SERVER_DIR=$state

# The programs of one target, each given its command; their figures go to results-TARGET.txt.
run_all() {  # target, command prefix...
  local target=$1
  shift
  local dir=$out/$target
  rm -rf "$dir"
  mkdir -p "$dir"
  : >"$out/results-$target.txt"
  for program in "${programs[@]}"; do
    echo "== $target: $program" >&2
    KVR_BENCH_DIR=$dir "$@" "$program" | tee -a "$out/results-$target.txt" | grep -v '^result'
  done
  echo "== $target: bench_hotsync memory" >&2
  KVR_BENCH_DIR=$dir "$@" bench_hotsync memory | tee -a "$out/results-$target.txt" |
    grep -v '^result'
}

run_linux() {  # the program's name, arguments...
  local program=$1
  shift
  "$root/build/linux/bin/$program" "$@"
}

# Each Windows program on a virtual display of its own.
run_wine() {
  local program=$1
  shift
  KVR_WINEPREFIX="$root/build/win32/wineprefix" xvfb-run -a -s "-screen 0 1024x768x24" \
    "$root/cmake/wine-run.sh" "$root/build/win32/bin/$program.exe" "$@"
}

for target in "${targets[@]}"; do
  case $target in
    linux)
      build build/linux -DCMAKE_BUILD_TYPE=RelWithDebInfo
      run_all linux run_linux
      ;;
    wine)
      build build/win32 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
      ./scripts/wine-prefix.sh "$root/build/win32/wineprefix"
      run_all wine run_wine
      ;;
    *)
      echo "unknown target: $target (linux or wine)" >&2
      exit 2
      ;;
  esac
done

# The table: every figure of both targets, then the Windows target against the Linux twin.
python3 - "$out" <<'EOF'
import os
import sys

out = sys.argv[1]
rows = []
figures = {}
for target in ("linux", "wine"):
    path = os.path.join(out, "results-%s.txt" % target)
    if not os.path.exists(path):
        continue
    for line in open(path, encoding="cp1252"):
        fields = line.rstrip("\r\n").split("\t")
        if fields[0] != "result":
            continue
        _, target, ident, what, value, floor, ratio, goal, verdict = fields
        rows.append((target, what, value, floor, "%.2fx" % float(ratio), goal, verdict))
        figures[(target, ident)] = value

def seconds(text):
    number, unit = text.split()
    return float(number) / (1000 if unit == "ms" else 1)

for ident, what, goal in (
        ("ini", "news file of 10,000 items, open and every look-up: Wine against the Linux twin",
         None),
        ("hotsync.time", "whole HotSync, 50,000 items: Wine against the Linux twin", 2.5)):
    if ("linux", ident) in figures and ("wine", ident) in figures:
        wine, linux = figures[("wine", ident)], figures[("linux", ident)]
        ratio = seconds(wine) / seconds(linux)
        rows.append(("both", what, wine, linux, "%.2fx" % ratio,
                     "at most %.2fx" % goal if goal else "-",
                     ("met" if ratio <= goal else "missed") if goal else "-"))

lines = ["| target | work | this project | floor | ratio | goal | met |",
         "|---|---|---|---|---|---|---|"]
lines += ["| %s |" % " | ".join(row) for row in rows]
table = "\n".join(lines) + "\n"
with open(os.path.join(out, "table.md"), "w", encoding="utf-8") as f:
    f.write(table)
sys.stdout.write("\n" + table)
EOF
