#!/bin/sh
# `dirvault --html` over a catalogue of FILES files (comments, categories,
# 100 disks), replacing the site of the run before, against the CSV export
# of the same catalogue into a file (`dirvault --find '*' --csv`): whole
# processes, paired runs, the median ratio printed (goal <= 2). Then
# searches in the written site, each opened in headless Chromium from its
# address (?q=...) a few times: the page's own clock gives the time to the
# first result and to the whole answer, the meta file's load included
# (goal: first result <= 200 ms); skipped where Chromium is not installed.
# Usage: bench/html_bench.sh [build-dir [FILES [RUNS]]]   (default
# build/bench, configured Release; FILES 16384, the most the file table
# holds today; 11 runs)
set -eu
. "$(dirname "$0")/bench_lib.sh"
bench_setup "${1:-$root/build/bench}" catalog_make dirvault
bench_catalog "${2:-16384}"
runs=${3:-11}
cd "$work"
"$dv" --html site --db BENCH.DIR 2>/dev/null
echo "catalogue of $files files: database $(wc -c <BENCH.DIR) bytes, CSV $("$dv" --find '*' --csv --db BENCH.DIR | wc -c) bytes," \
  "site $(du -sk site | cut -f1) KiB in $(find site -type f | wc -l) files"
html_status=0
"$pair" --runs "$runs" --goal "--csv=2" --title "the site against the export lines of every file" \
  -- "--html" "$dv" --html site --db BENCH.DIR -- "--csv" --out "$work/export.csv" "$dv" --find '*' --csv --db BENCH.DIR ||
  html_status=1
command -v chromium >/dev/null || { echo "chromium: not installed, the searches in the site skipped"; exit "$html_status"; }

flags="--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update --disable-sync"
[ "$(id -u)" = 0 ] && flags="$flags --no-sandbox"
search_status=0
for q in '%2A.ZIP' 'F0001%2A' '%2A.%2A' 'file%2012345' 'category3' 'nomatchatall'; do
  firsts="" wholes=""
  n=0
  while [ "$n" -lt 5 ]; do
    n=$((n + 1))
    # shellcheck disable=SC2086
    tag=$(chromium $flags --user-data-dir="$work/profile$n" --dump-dom "file://$work/site/index.html?q=$q" 2>/dev/null |
      grep -o '<section id="results"[^>]*>')
    firsts="$firsts $(echo "$tag" | sed -n 's/.*data-first="\([0-9]*\)".*/\1/p')"
    wholes="$wholes $(echo "$tag" | sed -n 's/.*data-ms="\([0-9]*\)".*/\1/p')"
    rm -rf "$work/profile$n"
  done
  line=$(python3 - "$q" "$firsts" "$wholes" <<'PY'
import statistics, sys, urllib.parse
q, firsts, wholes = urllib.parse.unquote(sys.argv[1]), sys.argv[2].split(), sys.argv[3].split()
first = statistics.median(map(int, firsts)) if firsts else None
whole = statistics.median(map(int, wholes))
print("search %-14s first result %s  whole answer %d ms  (medians of 5)%s" % (
    "'" + q + "'", "%d ms" % first if first is not None else "(none)", whole,
    "  OVER 200 ms" if first is not None and first > 200 else ""))
PY
)
  echo "$line"
  case $line in *OVER*) search_status=1 ;; esac
done
[ "$html_status" = 0 ] && [ "$search_status" = 0 ]
