#!/bin/sh
# The shell modes that find and list, whole process against whole process,
# each against a tool that prints the same records: dirvault reads its
# configuration and the whole database each time; grep reads the lines that
# `dirvault --find '*'` prints for every file (the listing, and the export
# lines with --csv) and prints those that match, and the outputs are checked
# to be the same bytes before anything is timed:
#   --find '*.TXT'              grep '^.........TXT' of the listing
#   --find '*.TXT' --csv        grep '^"[^"]*","TXT",' of the export lines
#   --search 'OF FILE 777'      grep -i 'OF FILE 777' of the listing
# and, where plocate is installed, --find '*.TXT' against plocate '*.TXT'
# over a database of a tree holding the same files (the same records, a
# path each). The configuration lists each file on one line (a wide page,
# the comment after the category) so that grep's records are dirvault's.
# Fails when a median ratio to grep passes the goal of 2x.
# Usage: bench/shell_bench.sh [build-dir [FILES [RUNS]]]   (default
# build/bench, configured Release; 16384 files; 21 runs)
set -eu
. "$(dirname "$0")/bench_lib.sh"
bench_setup "${1:-$root/build/bench}" catalog_make dirvault
bench_catalog "${2:-16384}"
runs=${3:-21}
cd "$work"
"$dv" --find '*' --db BENCH.DIR >LISTING.TXT
"$dv" --find '*' --csv --db BENCH.DIR >EXPORT.CSV
echo "catalogue of $files files: database $(wc -c <BENCH.DIR) bytes; the listing of every file $(wc -l <LISTING.TXT) lines"

status=0
# compare TITLE GREP-ARGS -- DIRVAULT-ARGS: the same bytes, then the timing.
compare() {
  title=$1 theirs=$2 ours=$3
  # shellcheck disable=SC2086
  { "$dv" $ours --db BENCH.DIR >ours.out || true; } && { grep $theirs >theirs.out || true; }
  bench_same "$title" ours.out theirs.out || { status=2; return; }
  # shellcheck disable=SC2086
  "$pair" --runs "$runs" --goal grep=2 --title "$title: $(wc -l <ours.out) lines" \
    -- "dirvault" --out "$work/o1" "$dv" $ours --db BENCH.DIR -- grep --out "$work/o2" grep $theirs || status=1
}
set -f  # the patterns are the programs' own
compare "--find '*.TXT'" "^.........TXT LISTING.TXT" "--find *.TXT"
compare "--find '*.TXT' --csv" '^"[^"]*","TXT", EXPORT.CSV' "--find *.TXT --csv"
# The search text has blanks: its own run.
"$dv" --search 'OF FILE 777' --db BENCH.DIR >ours.out || true
grep -i 'OF FILE 777' LISTING.TXT >theirs.out || true
if bench_same "--search" ours.out theirs.out; then
  "$pair" --runs "$runs" --goal grep=2 --title "--search 'OF FILE 777': $(wc -l <ours.out) lines" \
    -- dirvault --out "$work/o1" "$dv" --search 'OF FILE 777' --db BENCH.DIR \
    -- grep --out "$work/o2" grep -i 'OF FILE 777' LISTING.TXT || status=1
else
  status=2
fi
set +f

if command -v plocate >/dev/null && command -v updatedb.plocate >/dev/null; then
  # The catalogue's files as empty files under TREE/disk/directory/.
  awk -F, '{ gsub(/"/, ""); gsub(/ +$/, "", $10); gsub(/\\/, "/", $11);
      print "TREE/" $10 $11 "/" $1 "." $2 }' EXPORT.CSV >paths.txt
  sed 's|/[^/]*$||' paths.txt | sort -u | xargs mkdir -p
  xargs touch <paths.txt
  updatedb.plocate -l 0 -U "$work/TREE" -o "$work/plocate.db"
  echo "plocate: $(plocate -d plocate.db '*.TXT' | wc -l) paths of $(sort -u paths.txt | grep -c '\.TXT$') .TXT files in the tree" \
    "(names repeated within a directory are one file there)"
  "$pair" --runs "$runs" --title "--find '*.TXT' against plocate of the same files: the same records, a path each" \
    -- dirvault --out "$work/o1" "$dv" --find '*.TXT' --db BENCH.DIR \
    -- plocate --out "$work/o2" plocate -d plocate.db '*.TXT' || status=1
else
  echo "plocate: not installed, its comparison skipped (apt-get install plocate)"
fi
exit "$status"
