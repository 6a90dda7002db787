#!/bin/sh
# `dirvault --html` over a catalogue of FILES files (comments, categories,
# 100 disks), replacing the site of the run before, against the CSV export
# of the same catalogue into a file (`dirvault --find '*' --csv`):
# hyperfine times the two, a few runs each,
# in several rounds, and the median of the rounds' ratios is printed (goal
# <= 2), and the same two in one process (the program's start and the
# database read left out). Then searches in the written site, each opened in headless
# Chromium from its address (?q=...) a few times: the page's own clock gives
# the time to the first result and to the whole answer, the meta file's
# load included (goal: first result <= 200 ms).
# Usage: bench/html_bench.sh [build-dir] [FILES]   (default build/bench,
# configured Release; FILES 16384, the most the file table holds today)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
files=${2:-16384}
rounds=${DV_BENCH_ROUNDS:-7}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target html_bench dirvault >/dev/null
build=$(cd "$build" && pwd)
command -v hyperfine >/dev/null || { echo "html_bench.sh needs hyperfine (apt-get install hyperfine)"; exit 2; }
command -v chromium >/dev/null || { echo "html_bench.sh needs chromium (apt-get install chromium)"; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/dvhtmlbench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
made=$("$build/bench/html_bench" make "$work" "$files")
cd "$work"
dv="$build/dirvault/dirvault"
"$dv" --html site --db BENCH.DIR 2>/dev/null
echo "catalogue of $made files: database $(wc -c <BENCH.DIR) bytes, CSV $("$dv" --find '*' --csv --db BENCH.DIR | wc -c) bytes," \
  "site $(du -sk site | cut -f1) KiB in $(find site -type f | wc -l) files"

i=0
while [ "$i" -lt "$rounds" ]; do
  i=$((i + 1))
  hyperfine -N --style none --warmup 2 --runs 5 --output="$work/export.csv" --export-json "round$i.json" \
    "$dv --html site --db BENCH.DIR" "$dv --find * --csv --db BENCH.DIR" >/dev/null 2>&1
done

python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
sites, csvs, ratios = [], [], []
for i in range(1, rounds + 1):
    with open("%s/round%d.json" % (work, i)) as f:
        site, csv = (r["median"] for r in json.load(f)["results"])
    sites.append(site); csvs.append(csv); ratios.append(site / csv)
print("dirvault --html %.2f ms  --find '*' --csv %.2f ms  (medians of %d rounds of 5 runs)" %
      (statistics.median(sites) * 1e3, statistics.median(csvs) * 1e3, rounds))
print("html/csv %.2f (goal <= 2; median of the rounds' ratios)" % statistics.median(ratios))
PY
"$build/bench/html_bench" inside "$work" "$files"
html_status=$(python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
r = [json.load(open("%s/round%d.json" % (work, i)))["results"] for i in range(1, rounds + 1)]
print(1 if statistics.median(a["median"] / b["median"] for a, b in r) > 2 else 0)
PY
)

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
