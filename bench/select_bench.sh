#!/bin/sh
# Selection and sort through the shell mode, whole process against whole
# process: `dirvault --find '*.TXT' '*.DOC' --csv --sort 3,1,-6` (disk
# name, name, size decreasing; it reads its configuration and the database
# each time) against `sort -s -t, -k10,10 -k1,1 -k3,3nr` of the same export
# lines in catalogue order (as the selection leaves them), checked to print
# the same bytes before anything is timed. (The listing form is not timed
# against sort: its columns move when a size passes eight digits, so no
# column key of sort gives the same order.) Fails above the goal of 1x.
# Usage: bench/select_bench.sh [build-dir [FILES [RUNS]]]   (default
# build/bench, configured Release; 16384 files; 21 runs)
set -eu
. "$(dirname "$0")/bench_lib.sh"
bench_setup "${1:-$root/build/bench}" catalog_make dirvault
bench_catalog "${2:-16384}"
runs=${3:-21}
cd "$work"
"$dv" --find '*.TXT' '*.DOC' --csv --db BENCH.DIR >ROWS.CSV
"$dv" --find '*.TXT' '*.DOC' --csv --sort 3,1,-6 --db BENCH.DIR >ours.out
LC_ALL=C sort -s -t, -k10,10 -k1,1 -k3,3nr ROWS.CSV >theirs.out
bench_same "--sort 3,1,-6" ours.out theirs.out || exit 2
"$pair" --runs "$runs" --goal sort=1 \
  --title "catalogue of $files files: --find '*.TXT' '*.DOC' --csv --sort 3,1,-6, $(wc -l <ours.out) lines" \
  -- dirvault "$dv" --find '*.TXT' '*.DOC' --csv --sort 3,1,-6 --db BENCH.DIR \
  -- sort sort -s -t, -k10,10 -k1,1 -k3,3nr ROWS.CSV
