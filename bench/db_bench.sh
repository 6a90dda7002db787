#!/bin/sh
# The database read and write, whole process against whole process:
#   load  `dirvault --search` of a text that no entry holds: the shipped
#         program reads its configuration and every record of the database
#         and prints nothing, against grep of the same text in the same
#         bytes (which also prints nothing) and cat of them to /dev/null
#   save  bench/db_bench save: the same read, then the database written
#         again through the real save (no shell mode writes one), against
#         cp of the same file
# Fails when the load takes more than 3x grep (the save has no goal: it
# makes its file durable, which cp does not).
# Usage: bench/db_bench.sh [build-dir [FILES [RUNS]]]   (default
# build/bench, configured Release; 16384 files; 21 runs)
set -eu
. "$(dirname "$0")/bench_lib.sh"
bench_setup "${1:-$root/build/bench}" catalog_make dirvault db_bench
bench_catalog "${2:-16384}"
runs=${3:-21}
cd "$work"
text=NOWHERE-IN-THE-CATALOGUE
echo "catalogue of $files files: database $(wc -c <BENCH.DIR) bytes"
status=0
"$pair" --runs "$runs" --goal grep=3 --title "load: --search $text (nothing found, nothing printed)" \
  -- dirvault "$dv" --search "$text" --db BENCH.DIR -- grep grep "$text" BENCH.DIR \
  -- cat cat BENCH.DIR || status=1
"$pair" --runs "$runs" --title "load and save (bench/db_bench save: no shipped program's shell mode saves)" \
  -- "db_bench save" "$build/bench/db_bench" save "$work" -- cp cp BENCH.DIR COPY.DIR || status=1
exit "$status"
