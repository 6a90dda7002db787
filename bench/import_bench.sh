#!/bin/sh
# The comment import of a list into a catalogue (bench/import_bench run: a
# whole process that reads the configuration and the database as the
# program's start-up does and imports through the real command; the
# import exists only in the full-screen program's menu), against join(1)
# of the same names sorted, also a whole process; paired runs. Fails above
# the goal of 2x.
# Usage: bench/import_bench.sh [build-dir [FILES [RUNS]]]   (default
# build/bench, configured Release; 16384 files, 16,000 lines; 21 runs)
set -eu
. "$(dirname "$0")/bench_lib.sh"
bench_setup "${1:-$root/build/bench}" import_bench
files=${2:-16384}
runs=${3:-21}
"$build/bench/import_bench" make "$work" "$files"
"$pair" --runs "$runs" --goal join=2 \
  --title "list of $(wc -l <"$work/LIST.TXT") lines into a catalogue of $files files: $("$build/bench/import_bench" run "$work")" \
  -- import "$build/bench/import_bench" run "$work" -- join join "$work/NAMES.SORTED" "$work/LIST.SORTED"
