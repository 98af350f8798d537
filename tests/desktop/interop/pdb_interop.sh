#!/bin/sh
# Checks that the simulator's .pdb files and those of Debian's Palm::PDB read the same both ways:
# a database written through the simulator is read by Palm::PDB, and one written by Palm::PDB is
# read through the simulator, each finding the names, type, creator, attributes, record IDs,
# record attributes, categories and bytes that the writer put there.
#
#   pdb_interop.sh PROGRAM PERL-SCRIPT WORK-FOLDER
#
# KVR_EMULATOR, when set, runs PROGRAM (a Windows program under Wine).
set -eu
program=$1
script=$2
work=$3

run() {
  if [ -n "${KVR_EMULATOR:-}" ]; then "$KVR_EMULATOR" "$program" "$@"; else "$program" "$@"; fi
}

rm -rf "$work"
mkdir -p "$work/written" "$work/read"

# The program's output may end its lines with CR LF on Windows.
(cd "$work/written" && run write .) >"$work/expected.raw"
tr -d '\r' <"$work/expected.raw" >"$work/expected.txt"
set -- "$work"/written/*.pdb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "expected one database file in $work/written" >&2
  exit 1
fi
perl "$script" dump "$1" >"$work/found-by-perl.txt"
diff -u "$work/expected.txt" "$work/found-by-perl.txt"

perl "$script" write "$work/read/PerlWritten.pdb"
perl "$script" dump "$work/read/PerlWritten.pdb" >"$work/written-by-perl.txt"
(cd "$work/read" && run read . PerlWritten) >"$work/found-by-simulator.raw"
tr -d '\r' <"$work/found-by-simulator.raw" >"$work/found-by-simulator.txt"
diff -u "$work/written-by-perl.txt" "$work/found-by-simulator.txt"
# Reading changed nothing.
perl "$script" dump "$work/read/PerlWritten.pdb" | diff -u "$work/written-by-perl.txt" -
